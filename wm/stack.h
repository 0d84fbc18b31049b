// The window stack (open windows, front first) and the registry of every
// window with its owner: which window is where and whose it is. Nothing
// here draws; the operations that paint windows in painter's order are in
// wm/repaint.h, above both this and the window drawing.
#pragma once

#include <cstdint>

#include "tasks/task.h"
#include "wm/window.h"

inline constexpr int WINDOW_SLOTS = 16;

// Results of WindowRegister and WindowOpen.
inline constexpr int16_t WINDOW_DONE = 0;
inline constexpr int16_t WINDOW_NOT_REGISTERED = 1;
inline constexpr int16_t WINDOW_TABLE_FULL = 2;

struct WindowSlot {
  Window* window;
  EvHandler owner;
};

struct WindowStack {
  int16_t registered_count;
  WindowSlot stack[WINDOW_SLOTS];     // slot 0 is the front; no gaps
  WindowSlot registry[WINDOW_SLOTS];  // registration order
};

extern WindowStack& TheWindowStack;  // part of the desktop state

void WindowStackInit();
// WINDOW_DONE, or WINDOW_TABLE_FULL when the registry holds 16 windows.
int16_t WindowRegister(Window* window);
void WindowToFront(Window* window);
void WindowToBack(Window* window);
Window* WindowAt(int16_t px, int16_t py);
EvHandler WindowOwner(const Window* window);
EvHandler FocusedOwner();
int16_t WindowsOverlap(const Window* a, const Window* b);

// The stack slot holding the window, or -1 (also for null).
int WindowStackSlot(const Window* window);
// Whether the window has a registry entry.
bool WindowIsRegistered(const Window* window);
// A registered window that is not open takes the first free slot with its
// registry owner, is normalised, marked open and brought to the front;
// nothing is drawn. WINDOW_DONE, or WINDOW_NOT_REGISTERED or
// WINDOW_TABLE_FULL with nothing changed.
int16_t WindowStackInsert(Window* window);
// An open window leaves the stack, the others keeping their order; a
// window not in the stack leaves it as it was. Its WF_OPEN is not touched.
void WindowStackRemove(Window* window);

// The status screen's listing of the stack, from line y down; returns the
// next free line.
int16_t ListWindows(int16_t y);
