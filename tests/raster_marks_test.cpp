// What a host is handed besides the pixels, and the raster's edges that a
// whole-screen shot does not show: the changed-row marks a window presents
// from, a single XOR restore of a saved area pixel for pixel, and the
// background colour after a reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::LineStyle;
using platform::Raster;
using platform::WriteMode;

using Pixels = std::vector<uint8_t>;

Pixels Snapshot(const Raster& r) {
  return Pixels(r.pixels(), r.pixels() + kScreenColumns * kScreenRows);
}

// Every pixel a different-looking colour, so XOR shows everywhere.
void PaintNoise(Raster& r) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      r.plot(col, row, (col * 7 + row * 3 + (col ^ row)) & 15);
    }
  }
}

struct Drawing {
  const char* name;
  std::function<void(Raster&)> draw;
};

// Lines that walk pixel by pixel: dotted ones, solid ones whose minor axis
// leaves the viewport, and single points.
const Drawing kDrawings[] = {
    {"DottedXorOutline",
     [](Raster& r) {
       r.set_write_mode(WriteMode::kXor);
       r.set_line_style(LineStyle::kDotted);
       r.set_colour(2);
       r.outline_rect(100, 120, 300, 260);
     }},
    {"DottedSteepLine",
     [](Raster& r) {
       r.set_line_style(LineStyle::kDotted);
       r.set_colour(5);
       r.line(40, 30, 60, 400);
     }},
    {"ShallowLineClippedOnItsMinorAxis",
     [](Raster& r) {
       // Rows 100 to 300, but the viewport ends at row 200.
       r.set_viewport(0, 0, 639, 200, true);
       r.set_colour(9);
       r.line(10, 100, 600, 300);
     }},
    {"SteepLineClippedOnItsMinorAxis",
     [](Raster& r) {
       r.set_viewport(0, 0, 320, 479, true);
       r.set_colour(9);
       r.line(200, 20, 500, 460);
     }},
    {"SinglePointLine",
     [](Raster& r) {
       r.set_colour(12);
       r.line(333, 222, 333, 222);
     }},
    {"SinglePointXorLine",
     [](Raster& r) {
       r.set_write_mode(WriteMode::kXor);
       r.set_colour(6);
       r.line(7, 470, 7, 470);
     }},
    {"Plot", [](Raster& r) { r.plot(600, 411, 13); }},
    {"ClippedPlotInsideViewport",
     [](Raster& r) {
       r.set_viewport(50, 60, 70, 80, true);
       r.plot(5, 6, 11);
     }},
};

class ChangedRows : public ::testing::TestWithParam<Drawing> {};

void PrintTo(const Drawing& drawing, std::ostream* out) { *out << drawing.name; }

// A window presents only the rows marked as changed: every row whose
// pixels changed must be inside the marks.
TEST_P(ChangedRows, MarksCoverEveryRowThatChanged) {
  auto raster = std::make_unique<Raster>();
  Raster& r = *raster;
  PaintNoise(r);
  int first = 0, last = 0;
  r.take_dirty_rows(&first, &last);
  const Pixels before = Snapshot(r);

  GetParam().draw(r);

  r.take_dirty_rows(&first, &last);
  int changed_first = kScreenRows, changed_last = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      if (r.pixel(col, row) != before[row * kScreenColumns + col]) {
        changed_first = std::min(changed_first, row);
        changed_last = std::max(changed_last, row);
      }
    }
  }
  ASSERT_LE(changed_first, changed_last) << "the drawing changed nothing";
  EXPECT_LE(first, changed_first);
  EXPECT_GE(last, changed_last);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChangedRows, ::testing::ValuesIn(kDrawings),
    [](const ::testing::TestParamInfo<Drawing>& param) {
      return std::string(param.param.name);
    });

// One XOR restore of saved areas of many widths (the unpacking works in
// runs of 16 and 8 with a tail), whole and clipped by the viewport: each
// pixel of the area becomes its old colour XOR the saved one, and every
// pixel around it stays as it was.
TEST(SavedAreaXor, OneRestoreChangesExactlyTheArea) {
  auto raster = std::make_unique<Raster>();
  Raster& r = *raster;
  for (int width = 1; width <= 70; ++width) {
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE("width " + std::to_string(width) +
                   (clipped ? ", clipped" : ""));
      r.set_viewport(0, 0, kScreenColumns - 1, kScreenRows - 1, true);
      PaintNoise(r);
      // Saved from the noise, rows 10 to 13.
      const int height = 4;
      std::vector<uint8_t> block(
          r.area_size(5, 10, 5 + width - 1, 10 + height - 1));
      ASSERT_TRUE(r.save_area(5, 10, 5 + width - 1, 10 + height - 1,
                              block.data(), block.size()));
      // Shifted one column so the XOR is not of a pixel with itself.
      const int ax = 201, ay = 300;
      // Clipped: the viewport starts three columns into the area.
      const int vp_left = clipped ? ax + 3 : 0;
      if (clipped) {
        r.set_viewport(vp_left, 0, kScreenColumns - 1, kScreenRows - 1, true);
      }
      const Pixels before = Snapshot(r);
      r.restore_area(ax - vp_left, ay, block.data(), WriteMode::kXor);

      bool all_right = true;
      for (int row = ay - 1; row <= ay + height && all_right; ++row) {
        for (int col = ax - 2; col <= ax + width + 1; ++col) {
          const uint8_t old = before[row * kScreenColumns + col];
          const bool inside = row >= ay && row < ay + height &&
                              col >= std::max(ax, vp_left) &&
                              col < ax + width;
          const uint8_t saved =
              before[(10 + row - ay) * kScreenColumns + 5 + (col - ax)];
          const uint8_t expected =
              inside ? static_cast<uint8_t>(old ^ saved) : old;
          if (r.pixel(col, row) != expected) {
            ADD_FAILURE() << "pixel (" << col << ", " << row << ") is "
                          << int{r.pixel(col, row)} << ", expected "
                          << int{expected} << (inside ? "" : " (outside)");
            all_right = false;
            break;
          }
        }
      }
    }
  }
}

// A reset puts the background back to black: clearing afterwards leaves
// colour 0 everywhere.
TEST(RasterReset, ClearAfterResetIsBlack) {
  auto raster = std::make_unique<Raster>();
  Raster& r = *raster;
  r.set_background(9);
  r.clear_screen();
  ASSERT_EQ(r.pixel(320, 240), 9);
  r.set_fill_colour(4);
  r.fill_rect(0, 0, 639, 479);
  r.reset();
  r.clear_screen();
  const Pixels after = Snapshot(r);
  EXPECT_EQ(after, Pixels(after.size(), 0));
}

}  // namespace
