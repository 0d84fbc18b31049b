// Painting a window: frame, work fill, title bar, scroll bars, background
// image through its cache, then EV_REDRAW to the owner with the work area
// as viewport. Also erasing, the rubber-band outline and the work viewport.
#pragma once

#include "wm/window.h"

void WindowDraw(Window* window);
void WindowErase(Window* window);
void WindowDrawOutline(Window* window);
void WindowSetWorkViewport(Window* window);

// The work area (x, y, w, h) of the window, both edges included, as
// WindowSetWorkViewport gives it to the owner.
struct WorkArea {
  int16_t x, y, w, h;
};
WorkArea WindowWorkArea(const Window* window);
