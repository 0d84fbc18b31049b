// The frame conversion every host presents with: rows of colour indices
// into 32-bit pixels through the current palette.
#pragma once

#include <cstdint>

#include "platform/raster.h"

namespace platform {

// How a host's display takes a 32-bit pixel: an ARGB8888 word (a window's
// surface), or the bytes R, G, B, A in memory (a page's canvas image).
enum class PixelLayout : uint8_t { kArgbWord, kRgbaBytes };

// The 16 palette entries as pixels, and every pair of them, so that two
// indices turn into two pixels with one look-up.
struct FrameColours {
  uint32_t single[kPaletteSize];
  uint64_t pair[kPaletteSize * kPaletteSize];  // low pixel first in memory
};
void make_frame_colours(const Rgb palette[kPaletteSize], FrameColours* out,
                        PixelLayout layout = PixelLayout::kArgbWord);

// Which code converts: the fastest this processor has, or the portable
// one that every processor runs (so tests and benchmarks can reach both).
enum class FrameConverter : uint8_t { kBest, kPortable };

// Converts screen rows first..last (inclusive, top row 0, cut to the
// screen) of a 640-wide index picture into out, which has the same layout
// at 4 bytes a pixel, in the colours' layout. Only the low 4 bits of an index count.
void convert_rows(const uint8_t* indices, const FrameColours& colours,
                  uint32_t* out, int first_row, int last_row,
                  FrameConverter converter = FrameConverter::kBest);
// The same for columns first_column..last_column of those rows only.
void convert_area(const uint8_t* indices, const FrameColours& colours,
                  uint32_t* out, int first_row, int last_row, int first_column,
                  int last_column, FrameConverter converter = FrameConverter::kBest);

}  // namespace platform
