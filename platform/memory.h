// Zero-filled allocation for the desktop's records and caches. The system
// never frees what it allocates; tests put the allocator back to its load
// state (which releases every block) and can make allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace platform
