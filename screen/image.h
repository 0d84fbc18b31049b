// The desktop's own picture format and the title-bar glyphs, drawn in y-up
// coordinates, and the window image cache: a saved copy of the screen block
// a window's background image was drawn on.
//
// An Image is referred to by a pointer to its width byte; the height byte
// follows, then width x height pixel values, bottom row first. Values 0 to 3
// draw as colours 0, 8, 7 and 15; any other value is transparent.
#pragma once

#include <cstdint>

using Image = uint8_t;

struct Window;

// Glyph 1 to 9 of the glyph table, centred in the 16 x 16 cell whose
// bottom-left corner is (x, y).
void DrawGlyph(int16_t glyph, int16_t x, int16_t y, int16_t colour);
void DrawImage(int16_t x, int16_t y, int16_t double_height, int16_t centre,
               const Image* image);

// Whole-screen coordinates, full-screen viewport only.
int16_t WindowCacheAlloc(Window* window, int16_t x, int16_t y, int16_t w,
                         int16_t h);
void WindowCacheSave(Window* window, int16_t x, int16_t y, int16_t w,
                     int16_t h);
void WindowCacheRestore(Window* window, int16_t x, int16_t y, int16_t h);
