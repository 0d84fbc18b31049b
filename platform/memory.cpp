// Zero-filled allocation that remembers every block, so that a reset to the
// load state can release them all (the system itself never frees).
#include "platform/memory.h"

#include <cstddef>
#include <cstdlib>

namespace platform {
namespace {

// Each block carries its list link in front of the caller's bytes.
struct alignas(std::max_align_t) BlockHeader {
  BlockHeader* next;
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

void memory_reset() {
  MemoryState& m = memory();
  while (m.blocks != nullptr) {
    BlockHeader* next = m.blocks->next;
    std::free(m.blocks);
    m.blocks = next;
  }
  m = MemoryState{};
}

}  // namespace platform
