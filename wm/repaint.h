// The window operations that paint, and the order they paint in: opening,
// closing, focusing and re-shaping a window, and the repaints that keep the
// screen in painter's order when a window is drawn out of turn. Above the
// stack (which window is where) and the drawing (how one window looks).
#pragma once

#include <cstdint>

#include "wm/stack.h"
#include "wm/window.h"

// WINDOW_DONE (opened, or already open and brought to the front),
// WINDOW_NOT_REGISTERED or WINDOW_TABLE_FULL.
int16_t WindowOpen(Window* window);
void WindowClose(Window* window);
void WindowFocus(Window* window);
void WindowSetGeometry(Window* window, const Window* source);
void WindowRedrawOverlapping(Window* window);
void WindowRedrawInFront(Window* window);
void WindowRedrawAll();

// Windows resized behind others and drawn over the windows in front of
// them, until a repaint draws those again: the one picture out of painter's
// order the desktop keeps (the invariant checker reads it). Filled from the
// front, no gaps.
struct RepaintState {
  Window* resized_over[WINDOW_SLOTS];
};

extern RepaintState& TheRepaintState;  // part of the desktop state

// Back to the load state: nothing tracked.
void RepaintReset();
