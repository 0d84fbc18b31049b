// Saved areas of every width class the raster packs differently (a few
// pixels, one register step, several with a ragged end, odd and even):
// each comes back pixel for pixel, saved or restored whole or cut by the
// screen's edge.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/raster.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::Raster;
using platform::WriteMode;

void PaintNoise(Raster& r, int seed) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      r.plot(col, row, (col * 7 + row * 3 + (col ^ row) + seed) & 15);
    }
  }
}

std::vector<uint8_t> Snapshot(const Raster& r) {
  return std::vector<uint8_t>(r.pixels(),
                              r.pixels() + kScreenColumns * kScreenRows);
}

TEST(RasterSavedRows, EveryWidthComesBackExactlyWholeAndCut) {
  const int widths[] = {1,  2,  15, 16, 31, 32, 33,  34,  47,  63,  64,
                        65, 66, 95, 96, 97, 113, 127, 128, 129, 200, 255};
  const int height = 5;
  auto raster = std::make_unique<Raster>();
  Raster& r = *raster;
  struct Place {
    int left, top;
  };
  for (int width : widths) {
    SCOPED_TRACE(width);
    // Saved whole, then cut by the left and by the right edge: off-screen
    // pixels save as 0, the others exactly (the noise holds every colour,
    // so no stray bit hides in an odd one).
    const Place saves[] = {{21, 30}, {-(width + 1) / 2, 60}, {kScreenColumns - width / 2, 90}};
    for (const Place& from : saves) {
      PaintNoise(r, width);
      const std::vector<uint8_t> before = Snapshot(r);
      const int l = from.left, t = from.top;
      std::vector<uint8_t> block(r.area_size(l, t, l + width - 1, t + height - 1));
      ASSERT_TRUE(r.save_area(l, t, l + width - 1, t + height - 1, block.data(),
                              block.size()));
      const auto saved = [&](int x, int y) -> uint8_t {
        const int col = l + x;
        return col >= 0 && col < kScreenColumns ? before[(t + y) * kScreenColumns + col] : 0;
      };

      // Whole, at a column of another alignment; then cut by the left and
      // the right edge, so only part of each saved row is visible.
      const bool whole = from.left == saves[0].left;
      const Place places[] = {{303, 200}, {-7, 100}, {kScreenColumns - width / 2 - 1, 300}};
      for (const Place& at : places) {
        if (!whole && at.left != places[0].left) continue;
        PaintNoise(r, width + 5);
        const std::vector<uint8_t> under = Snapshot(r);
        r.restore_area(at.left, at.top, block.data(), WriteMode::kCopy);
        for (int row = 0; row < kScreenRows; ++row) {
          for (int col = 0; col < kScreenColumns; ++col) {
            const int x = col - at.left, y = row - at.top;
            const bool inside = x >= 0 && x < width && y >= 0 && y < height;
            const uint8_t want = inside ? saved(x, y) : under[row * kScreenColumns + col];
            ASSERT_EQ(r.pixel(col, row), want)
                << "saved at " << l << "," << t << ", restored at " << at.left
                << "," << at.top << ": pixel " << col << "," << row;
          }
        }
        // XOR of the same block twice leaves the screen as it was.
        const std::vector<uint8_t> now = Snapshot(r);
        r.restore_area(at.left, at.top, block.data(), WriteMode::kXor);
        r.restore_area(at.left, at.top, block.data(), WriteMode::kXor);
        ASSERT_TRUE(Snapshot(r) == now) << "XOR twice at " << at.left;
      }
    }
  }
}

}  // namespace
