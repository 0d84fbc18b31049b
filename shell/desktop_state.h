// The desktop's state in one record: the shell's flags and pointer states,
// the screen's flip height, the task table and the shared event, the window
// stack and registry, and what the repaints track. Each room reaches its
// part under the name it has always used (TheShell, ViewportHeight,
// TheTaskTable, SharedEvent, TheWindowStack, TheRepaintState), declared in
// its own header; ResetDesktopState (shell/desktop.h) puts the record back
// to its load state in one assignment.
#pragma once

#include <cstdint>

#include "screen/input.h"
#include "screen/screen.h"
#include "tasks/task.h"
#include "wm/repaint.h"
#include "wm/stack.h"

struct Window;

struct ShellState {
  int16_t InGraphics;     // 1 while the graphics screen is open
  int16_t QuitRequested;  // set by the Exit task; never goes back to 0
  PointerState before;    // the pointer state seen at the last change
  PointerState now;       // the pointer state of the current pass
  Window* drag_window;    // the window a move or resize drag runs on, else null
};

struct DesktopState {
  ShellState shell;
  int16_t viewport_height;
  TaskTable tasks;
  Event event;
  WindowStack windows;
  RepaintState repaint;
};

extern DesktopState TheDesktop;
extern ShellState& TheShell;

// The record at load: everything zero, no task current.
constexpr DesktopState DesktopLoadState() {
  DesktopState state{};
  state.tasks.CurrentTask = -1;
  return state;
}
