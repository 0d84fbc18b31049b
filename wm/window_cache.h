// The window image cache: a saved copy of the screen block a window's
// background image was drawn on, put back wherever the window now stands.
// Whole-screen coordinates, full-screen viewport only.
#pragma once

#include <cstdint>

#include "wm/window.h"

int16_t WindowCacheAlloc(Window* window, int16_t x, int16_t y, int16_t w,
                         int16_t h);
void WindowCacheSave(Window* window, int16_t x, int16_t y, int16_t w,
                     int16_t h);
void WindowCacheRestore(Window* window, int16_t x, int16_t y, int16_t h);
