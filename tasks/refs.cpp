// Handle numbers for the references the status screen prints: small numbers
// handed out in the order references are first printed, so a listing reads
// the same on every run, whatever addresses the host gives out.
#include "tasks/refs.h"

#include <cstdint>

#include "tasks/task.h"

namespace {

// More than the listings can ever hold: 8 tasks with handler and icon, and
// 16 windows with handle, owner and both images.
constexpr int kRefSlots = 128;

constexpr unsigned long kIconBarNumber = 0xFFFFFFFEul;

struct RefTable {
  const void* refs[kRefSlots];
  int count;
};

RefTable TheRefTable;

}  // namespace

void RefNumbersReset() { TheRefTable = RefTable{}; }

unsigned long RefNumber(const void* reference) {
  if (reference == nullptr) return 0;
  if (reference == ICON_BAR_WINDOW) return kIconBarNumber;
  for (int i = 0; i < TheRefTable.count; ++i) {
    if (TheRefTable.refs[i] == reference) {
      return static_cast<unsigned long>(i + 1);
    }
  }
  if (TheRefTable.count < kRefSlots) {
    TheRefTable.refs[TheRefTable.count] = reference;
    ++TheRefTable.count;
    return static_cast<unsigned long>(TheRefTable.count);
  }
  // Table full: the address itself still prints the same every time.
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(reference) &
                                    0xFFFFFFFFu);
}
