// The status screen's listing of the task table: a heading, the column
// line, a rule, then one row for every used slot with its slot number.
#include <cstring>

#include "screen/screen.h"
#include "tasks/refs.h"
#include "tasks/task.h"

int16_t ListTasks(int16_t y) {
  DrawTextF(0, y, 14, "Current tasks:");
  DrawTextF(0, static_cast<int16_t>(y - 15), 2,
            "   #   EvHandler  IconData   IPos  AppName");
  DrawTextF(0, static_cast<int16_t>(y - 25), 2,
            "   --------------------------------------");
  y = static_cast<int16_t>(y - 35);
  for (int16_t i = 0; i < TASK_SLOTS; ++i) {
    const TaskEntry& entry = TheTaskTable.slots[i];
    if (entry.EvHandler == nullptr) continue;
    // The name is printed from a bounded copy, so a name that lost its
    // terminator cannot run past the slot.
    char name[sizeof entry.AppName];
    const size_t length = strnlen(entry.AppName, sizeof name - 1);
    std::memcpy(name, entry.AppName, length);
    name[length] = '\0';
    // Numbered in print order, left to right, whatever order the compiler
    // evaluates arguments in.
    const unsigned long handler =
        RefNumber(reinterpret_cast<const void*>(entry.EvHandler));
    const unsigned long icon = RefNumber(entry.IconData);
    DrawTextF(0, y, 3, "   %2d  &%08lX  &%08lX  %2d    \"%s\"", i, handler,
              icon, entry.IPos, name);
    y = static_cast<int16_t>(y - 10);
  }
  return y;
}
