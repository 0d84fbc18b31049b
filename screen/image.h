// Pictures in the desktop's own format (res/image_format.h) and the
// title-bar glyphs, drawn in y-up coordinates of the current viewport.
#pragma once

#include <cstdint>

#include "res/image_format.h"

// Glyph 1 to 9 of the glyph table, centred in the 16 x 16 cell whose
// bottom-left corner is (x, y).
void DrawGlyph(int16_t glyph, int16_t x, int16_t y, int16_t colour);
void DrawImage(int16_t x, int16_t y, int16_t double_height, int16_t centre,
               const Image* image);
