// The SDL backend's frame conversion: every index (and the bits above it)
// through both converters, into exactly the rows asked for.
#include "hosts/kit/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::FrameColours;
using platform::FrameConverter;
using platform::kScreenColumns;
using platform::kScreenRows;

constexpr int kPixels = kScreenColumns * kScreenRows;
constexpr uint32_t kUntouched = 0x12345678u;

// A palette whose entries differ in every byte, so a byte taken from the
// wrong plane or the wrong pixel shows.
FrameColours TestColours() {
  platform::Rgb palette[platform::kPaletteSize];
  for (int c = 0; c < platform::kPaletteSize; ++c) {
    palette[c] = platform::Rgb{static_cast<uint8_t>(c * 17),
                               static_cast<uint8_t>(255 - c * 13),
                               static_cast<uint8_t>(c * 29 + 3)};
  }
  FrameColours colours;
  platform::make_frame_colours(palette, &colours);
  return colours;
}

uint32_t Expected(const FrameColours& colours, uint8_t index) {
  return colours.single[index & 0x0F];
}

// Every byte value in an order that puts unlike neighbours side by side.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    pixels[i] = static_cast<uint8_t>((i * 37 + i / kScreenColumns * 11) & 0xFF);
  }
  return pixels;
}

TEST(SdlFrame, ColoursAreOpaqueArgb) {
  platform::Rgb palette[platform::kPaletteSize] = {};
  palette[3] = platform::Rgb{240, 240, 230};
  FrameColours colours;
  platform::make_frame_colours(palette, &colours);
  EXPECT_EQ(colours.single[3], 0xFFF0F0E6u);
  EXPECT_EQ(colours.single[0], 0xFF000000u);
  // Pair 0x30: index 0 first (the low half, first in memory), then 3.
  EXPECT_EQ(colours.pair[0x30], uint64_t{0xFFF0F0E6u} << 32 | 0xFF000000u);
}

TEST(SdlFrame, ConvertersGiveEveryPixelOnlyInTheRowsAsked) {
  const FrameColours colours = TestColours();
  const std::vector<uint8_t> picture = Picture();
  struct Rows {
    int first, last;
  };
  // Whole screen, one row, the status line's rows, the bottom row, and
  // ranges reaching past the screen, which are cut to it.
  const Rows cases[] = {{0, kScreenRows - 1}, {7, 7}, {0, 10},
                        {kScreenRows - 1, kScreenRows - 1}, {-5, 3},
                        {470, 900}, {12, 11}};
  for (FrameConverter converter :
       {FrameConverter::kBest, FrameConverter::kPortable}) {
    for (const Rows& rows : cases) {
      std::vector<uint32_t> out(kPixels, kUntouched);
      platform::convert_rows(picture.data(), colours, out.data(), rows.first,
                             rows.last, converter);
      int wrong = 0;
      for (int row = 0; row < kScreenRows && wrong < 5; ++row) {
        const bool inside = row >= rows.first && row <= rows.last;
        for (int column = 0; column < kScreenColumns && wrong < 5; ++column) {
          const int i = row * kScreenColumns + column;
          const uint32_t want =
              inside ? Expected(colours, picture[i]) : kUntouched;
          if (out[i] != want) {
            ADD_FAILURE() << "converter "
                          << (converter == FrameConverter::kBest ? "best"
                                                                 : "portable")
                          << ", rows " << rows.first << ".." << rows.last
                          << ": pixel (" << column << ", " << row << ") is "
                          << std::hex << out[i] << ", want " << want;
            ++wrong;
          }
        }
      }
    }
  }
}

}  // namespace
