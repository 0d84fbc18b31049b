// Tasks and events: the event record and its one shared instance, the
// task table with the current task, registration, dispatch and the idle
// rotation that hands every task EV_NULL in turn.
#pragma once

#include <cstdint>

#include "res/image_format.h"

struct Window;

inline constexpr int16_t EV_NULL = 0;
inline constexpr int16_t EV_REDRAW = 1;
inline constexpr int16_t EV_CLOSE = 3;
inline constexpr int16_t EV_CLICK = 6;
inline constexpr int16_t EV_KEY = 7;

struct Event {
  int16_t type;
  int16_t x;
  int16_t y;
  uint16_t buttons;
  Window* window;
  int16_t control;
  uint16_t key;
};

// A task is identified by its handler; every handler returns 1.
using EvHandler = int16_t (*)(Event* event);

// The one event record of the system. Senders write only the fields of
// their event type; everything else keeps what an earlier event left.
extern Event& SharedEvent;  // part of the desktop state

// The window of a click on a task's icon: neither null nor any real window
// (-2 as a 32-bit number).
inline Window* const ICON_BAR_WINDOW =
    reinterpret_cast<Window*>(~static_cast<uintptr_t>(1));

inline constexpr int TASK_SLOTS = 8;

struct TaskEntry {
  char AppName[16];
  ::EvHandler EvHandler;  // null marks a free slot
  const Image* IconData;
  int16_t IPos;           // 1, 2 ... from the right end; -1, -2 ... from the left
};

struct TaskTable {
  TaskEntry slots[TASK_SLOTS];
  int16_t CurrentTask;  // -1: none
  uint16_t TaskCount;
};

extern TaskTable& TheTaskTable;  // part of the desktop state

// 1 registered, 0 refused (duplicate or null handler, table full).
int16_t RegisterTask(const char* name, EvHandler handler, const Image* icon,
                     int16_t left);
int16_t DispatchEvent(EvHandler handler, Event* event);
// Fills SharedEvent with an EV_CLICK (position, buttons, window, control)
// and dispatches it to handler.
int16_t DispatchClick(EvHandler handler, int16_t x, int16_t y,
                      uint16_t buttons, Window* window, int16_t control);
int16_t IdleStep();
EvHandler NextTask();
EvHandler CurrentTaskHandler();
const Image* IconAtPos(int16_t position);
EvHandler HandlerAtPos(int16_t position);

// The status screen's listing of the table, from line y down; returns the
// next free line.
int16_t ListTasks(int16_t y);

// Back to the load state: every slot free, no current task, and the shared
// event zeroed.
void TaskTableReset();
