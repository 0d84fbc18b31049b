// Writes screen pixels as an 8-bit colour-indexed PNG (colour type 3,
// depth 8) whose palette is the given colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/raster.h"

namespace platform {

// false with *error set (naming the file) when the file cannot be written.
bool write_indexed_png(const std::string& path, const uint8_t* pixels,
                       int width, int height, const Rgb* palette,
                       int palette_size, std::string* error);

// The same into an open file, which stays open; false with *error set to
// the reason alone. Flushing and closing are the caller's.
bool write_indexed_png_to(std::FILE* file, const uint8_t* pixels, int width,
                          int height, const Rgb* palette, int palette_size,
                          std::string* error);

// Each encoder's own part (libpng, or zlib alone), given an image already
// checked: writes it to the open file; false with *reason set.
bool encode_indexed_png(std::FILE* file, const uint8_t* pixels, int width,
                        int height, const Rgb* palette, int palette_size,
                        std::string* reason);

}  // namespace platform
