// The raster's built-in 8 x 8 font: one glyph per byte value, 8 rows top
// first, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kGlyphSize = 8;

// The 8 row bytes of the glyph for character c (a fallback box for bytes
// that have no picture of their own).
const uint8_t* font_glyph(uint8_t c);

}  // namespace platform
