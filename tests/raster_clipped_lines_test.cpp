// Lines cut by the clip window on either axis, in every direction, copied
// and XORed: the raster draws exactly the visible pixels of the ideal line
// (step i of n along the major axis puts the minor one at
// floor((2 i d + n) / 2n)) and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/raster.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::Raster;
using platform::WriteMode;

struct Window {
  int left, top, right, bottom;
};

// The ideal line's pixels, as the rule above puts them, inside `clip`.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& before, int x1,
                              int y1, int x2, int y2, const Window& clip,
                              uint8_t colour, bool xor_mode) {
  std::vector<uint8_t> out = before;
  const int64_t dx = x2 - x1, dy = y2 - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
  const int64_t d = x_major ? std::llabs(dy) : std::llabs(dx);
  const int64_t s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  for (int64_t i = 0; i <= n; ++i) {
    const int64_t minor = n > 0 ? (2 * i * d + n) / (2 * n) : 0;
    const int64_t a = (x_major ? x1 : y1) + s_major * i;
    const int64_t b = (x_major ? y1 : x1) + s_minor * minor;
    const int64_t column = x_major ? a : b, row = x_major ? b : a;
    if (column < clip.left || column > clip.right || row < clip.top ||
        row > clip.bottom) {
      continue;
    }
    uint8_t& p = out[row * kScreenColumns + column];
    p = xor_mode ? static_cast<uint8_t>(p ^ colour) : colour;
  }
  return out;
}

TEST(RasterClippedLines, OnlyTheVisiblePixelsOfTheIdealLine) {
  auto raster = std::make_unique<Raster>();
  Raster& r = *raster;
  // A viewport in the middle, and the whole screen, where lines leave the
  // screen memory itself on every side.
  const Window windows[] = {{100, 100, 200, 180},
                            {0, 0, kScreenColumns - 1, kScreenRows - 1}};
  uint32_t seed = 12345;
  auto next = [&](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  for (const Window& w : windows) {
    r.set_viewport(w.left, w.top, w.right, w.bottom, true);
    for (int k = 0; k < 800; ++k) {
      // Ends around the window, so most lines cross one of its edges, often
      // by a pixel or two on the minor axis.
      const int x1 = next(w.left - 6, w.right + 6), y1 = next(w.top - 6, w.bottom + 6);
      const int x2 = next(w.left - 6, w.right + 6), y2 = next(w.top - 6, w.bottom + 6);
      const bool xor_mode = (k & 1) != 0;
      const auto colour = static_cast<uint8_t>(1 + k % 15);
      r.set_write_mode(xor_mode ? WriteMode::kXor : WriteMode::kCopy);
      r.set_colour(colour);
      const std::vector<uint8_t> before(r.pixels(),
                                        r.pixels() + kScreenColumns * kScreenRows);
      r.line(x1 - w.left, y1 - w.top, x2 - w.left, y2 - w.top);
      const std::vector<uint8_t> want =
          Expected(before, x1, y1, x2, y2, w, colour, xor_mode);
      for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
        ASSERT_EQ(r.pixels()[i], want[i])
            << "line " << x1 << "," << y1 << " to " << x2 << "," << y2
            << (xor_mode ? " xor" : " copy") << " in window " << w.left << ","
            << w.top << ".." << w.right << "," << w.bottom << ": pixel "
            << i % kScreenColumns << "," << i / kScreenColumns;
      }
    }
  }
  r.set_write_mode(WriteMode::kCopy);
}

}  // namespace
