// Zero-filled allocation that remembers every block, so that a reset to the
// load state can release them all (the system itself never frees).
#include "platform/memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Each block carries its list link in front of the caller's bytes.
struct alignas(std::max_align_t) BlockHeader {
  BlockHeader* next;
  size_t size;  // the caller's bytes
};

struct MemoryState {
  BlockHeader* blocks = nullptr;
  AllocFailFn fail = nullptr;
  bool held = false;
  uint64_t attempts = 0;
  uint64_t successes = 0;
};

MemoryState& memory() {
  static MemoryState state;
  return state;
}

}  // namespace

void* zero_alloc(size_t size) {
  MemoryState& m = memory();
  if (m.held) return nullptr;
  const uint64_t ordinal = m.attempts++;
  if (m.fail != nullptr && m.fail(ordinal, size)) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* raw = std::calloc(1, sizeof(BlockHeader) + size);
  if (raw == nullptr) return nullptr;
  auto* header = static_cast<BlockHeader*>(raw);
  header->next = m.blocks;
  header->size = size;
  m.blocks = header;
  ++m.successes;
  return header + 1;
}

uint64_t alloc_count() { return memory().successes; }

void set_alloc_failure(AllocFailFn fail) { memory().fail = fail; }

bool hold_allocations(bool held) {
  MemoryState& m = memory();
  const bool before = m.held;
  m.held = held;
  return before;
}

namespace {

void release(BlockHeader* blocks) {
  while (blocks != nullptr) {
    BlockHeader* next = blocks->next;
    std::free(blocks);
    blocks = next;
  }
}

}  // namespace

void memory_reset() {
  MemoryState& m = memory();
  release(m.blocks);
  m = MemoryState{};
}

MemorySnapshot::~MemorySnapshot() { release(static_cast<BlockHeader*>(blocks_)); }

MemorySnapshot::MemorySnapshot(MemorySnapshot&& other) noexcept
    : blocks_(std::exchange(other.blocks_, nullptr)),
      contents_(std::move(other.contents_)),
      attempts_(other.attempts_),
      successes_(other.successes_) {}

MemorySnapshot& MemorySnapshot::operator=(MemorySnapshot&& other) noexcept {
  if (this != &other) {
    release(static_cast<BlockHeader*>(blocks_));
    blocks_ = std::exchange(other.blocks_, nullptr);
    contents_ = std::move(other.contents_);
    attempts_ = other.attempts_;
    successes_ = other.successes_;
  }
  return *this;
}

MemorySnapshot memory_snapshot() {
  MemoryState& m = memory();
  MemorySnapshot snapshot;
  for (const BlockHeader* block = m.blocks; block != nullptr; block = block->next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(block + 1);
    snapshot.contents_.emplace_back(bytes, bytes + block->size);
  }
  snapshot.blocks_ = std::exchange(m.blocks, nullptr);
  snapshot.attempts_ = m.attempts;
  snapshot.successes_ = m.successes;
  return snapshot;
}

void memory_restore(const MemorySnapshot& snapshot) {
  MemoryState& m = memory();
  release(m.blocks);
  m = MemoryState{};
  size_t i = 0;
  for (auto* block = static_cast<BlockHeader*>(snapshot.blocks_); block != nullptr;
       block = block->next, ++i) {
    std::memcpy(block + 1, snapshot.contents_[i].data(), block->size);
  }
  m.attempts = snapshot.attempts_;
  m.successes = snapshot.successes_;
}

}  // namespace platform
