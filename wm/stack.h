// The window stack (open windows, front first) and the registry of every
// window with its owner, and the operations that open, close, re-order and
// repaint windows in painter's order.
#pragma once

#include <cstdint>

#include "tasks/task.h"
#include "wm/window.h"

inline constexpr int WINDOW_SLOTS = 16;

struct WindowSlot {
  Window* window;
  EvHandler owner;
};

struct WindowStack {
  int16_t registered_count;
  WindowSlot stack[WINDOW_SLOTS];     // slot 0 is the front; no gaps
  WindowSlot registry[WINDOW_SLOTS];  // registration order
  // Windows resized behind others and drawn over the windows in front of
  // them, until a repaint draws those again: the one picture out of
  // painter's order that the stack keeps (the invariant checker reads it).
  // Filled from the front, no gaps.
  Window* resized_over[WINDOW_SLOTS];
};

extern WindowStack TheWindowStack;

void WindowStackInit();
int16_t WindowRegister(Window* window);  // 0 registered, 2 registry full
int16_t WindowOpen(Window* window);      // 0 open, 1 not registered, 2 full
void WindowClose(Window* window);
void WindowToFront(Window* window);
void WindowToBack(Window* window);
Window* WindowAt(int16_t px, int16_t py);
EvHandler WindowOwner(const Window* window);
void WindowFocus(Window* window);
EvHandler FocusedOwner();
void WindowSetGeometry(Window* window, const Window* source);
void WindowRedrawOverlapping(Window* window);
void WindowRedrawInFront(Window* window);
void WindowRedrawAll();
int16_t WindowsOverlap(const Window* a, const Window* b);

// The status screen's listing of the stack, from line y down; returns the
// next free line.
int16_t ListWindows(int16_t y);
