// The task table, the shared event record and dispatch. CurrentTask is both
// the idle rotation's cursor and the record of which task is being served:
// window ownership rests on where it points when a window registers.
#include "tasks/task.h"

#include <cstring>

namespace {

TaskTable LoadState() {
  TaskTable table{};
  table.CurrentTask = -1;
  table.TaskCount = 0;
  return table;
}

}  // namespace

void TaskTableReset() {
  TheTaskTable = LoadState();
  SharedEvent = Event{};
}

int16_t RegisterTask(const char* name, EvHandler handler, const Image* icon,
                     int16_t left) {
  // A null handler matches a free slot, so it is always refused here or by
  // the search for a free slot.
  for (const TaskEntry& entry : TheTaskTable.slots) {
    if (entry.EvHandler == handler) return 0;
  }
  int16_t slot = -1;
  for (int16_t i = 0; i < TASK_SLOTS; ++i) {
    if (TheTaskTable.slots[i].EvHandler == nullptr) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return 0;

  TaskEntry& entry = TheTaskTable.slots[slot];
  std::memset(entry.AppName, 0, sizeof entry.AppName);
  if (name != nullptr) {
    std::strncpy(entry.AppName, name, sizeof entry.AppName - 1);
  }
  entry.EvHandler = handler;
  entry.IconData = icon;
  entry.IPos = 0;

  int16_t right_count = 0;
  int16_t left_count = 0;
  for (const TaskEntry& used : TheTaskTable.slots) {
    if (used.EvHandler == nullptr) continue;
    if (used.IPos > 0) ++right_count;
    if (used.IPos < 0) ++left_count;
  }
  entry.IPos = left != 0 ? static_cast<int16_t>(-(left_count + 1))
                         : static_cast<int16_t>(right_count + 1);

  ++TheTaskTable.TaskCount;
  TheTaskTable.CurrentTask = slot;
  return 1;
}

int16_t DispatchEvent(EvHandler handler, Event* event) {
  for (int16_t i = 0; i < TASK_SLOTS; ++i) {
    if (TheTaskTable.slots[i].EvHandler == handler) {
      TheTaskTable.CurrentTask = i;
      break;
    }
  }
  if (handler == nullptr) return 0;
  return handler(event);
}

int16_t DispatchClick(EvHandler handler, int16_t x, int16_t y,
                      uint16_t buttons, Window* window, int16_t control) {
  SharedEvent.type = EV_CLICK;
  SharedEvent.x = x;
  SharedEvent.y = y;
  SharedEvent.buttons = buttons;
  SharedEvent.window = window;
  SharedEvent.control = control;
  return DispatchEvent(handler, &SharedEvent);
}

EvHandler NextTask() {
  int16_t next = static_cast<int16_t>(TheTaskTable.CurrentTask + 1);
  if (next >= static_cast<int16_t>(TheTaskTable.TaskCount)) next = 0;
  TheTaskTable.CurrentTask = next;
  return TheTaskTable.slots[next].EvHandler;
}

int16_t IdleStep() {
  const EvHandler handler = NextTask();
  SharedEvent.type = EV_NULL;
  return DispatchEvent(handler, &SharedEvent);
}

EvHandler CurrentTaskHandler() {
  const int16_t current = TheTaskTable.CurrentTask;
  if (current < 0 || current >= TASK_SLOTS) return nullptr;
  return TheTaskTable.slots[current].EvHandler;
}

namespace {

// The first used slot with the icon position, made current; -1 if none.
int16_t SlotAtPos(int16_t position) {
  for (int16_t i = 0; i < TASK_SLOTS; ++i) {
    const TaskEntry& entry = TheTaskTable.slots[i];
    if (entry.EvHandler != nullptr && entry.IPos == position) {
      TheTaskTable.CurrentTask = i;
      return i;
    }
  }
  return -1;
}

}  // namespace

const Image* IconAtPos(int16_t position) {
  const int16_t slot = SlotAtPos(position);
  return slot < 0 ? nullptr : TheTaskTable.slots[slot].IconData;
}

EvHandler HandlerAtPos(int16_t position) {
  const int16_t slot = SlotAtPos(position);
  return slot < 0 ? nullptr : TheTaskTable.slots[slot].EvHandler;
}
