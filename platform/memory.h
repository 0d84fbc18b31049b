// Zero-filled allocation for the desktop's records and caches. The system
// never frees what it allocates; tests put the allocator back to its load
// state (which releases every block) and can make allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A zero-filled block of size bytes, or null when memory runs out (or a
// test made this allocation fail).
void* zero_alloc(size_t size);

// Number of successful allocations since the last memory_reset().
uint64_t alloc_count();

// Test hook: when set, called before each allocation with its ordinal
// (0, 1, 2 ... since the last reset) and size; returning true fails it.
using AllocFailFn = bool (*)(uint64_t ordinal, size_t size);
void set_alloc_failure(AllocFailFn fail);

// While held, every allocation fails without being counted or offered to
// the failure hook: for checks that draw through the desktop and must leave
// the allocator as they found it. Returns whether a hold was on before.
bool hold_allocations(bool held);

// Releases every block handed out and clears the failure hook.
void memory_reset();

// For a fuzzer that begins each run from one start-up instead of starting
// again: the blocks handed out so far, taken into the snapshot's keeping
// (a reset no longer releases them; the snapshot does when it goes), with
// their contents and the counts.
class MemorySnapshot {
 public:
  MemorySnapshot() = default;
  ~MemorySnapshot();
  MemorySnapshot(MemorySnapshot&& other) noexcept;
  MemorySnapshot& operator=(MemorySnapshot&& other) noexcept;

 private:
  friend MemorySnapshot memory_snapshot();
  friend void memory_restore(const MemorySnapshot& snapshot);
  void* blocks_ = nullptr;  // the allocator's own list, newest first
  std::vector<std::vector<unsigned char>> contents_;  // in the same order
  uint64_t attempts_ = 0;
  uint64_t successes_ = 0;
};

MemorySnapshot memory_snapshot();
// Releases every block handed out since the snapshot or the last reset,
// puts back the contents of the snapshot's blocks and the counts, and
// clears the failure hook and any hold.
void memory_restore(const MemorySnapshot& snapshot);

}  // namespace platform
