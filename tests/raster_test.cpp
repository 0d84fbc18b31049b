// The software raster in its own top-down coordinates: clipping, bars,
// lines and their dotted pattern, XOR outlines, discs, text, saved areas,
// mode changes and change tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "hosts/kit/png.h"
#include "platform/platform.h"
#include "platform/raster.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::LineStyle;
using platform::Raster;
using platform::WriteMode;

using Point = std::pair<int, int>;  // column, row
using Pixels = std::vector<uint8_t>;

// The raster is large; each test gets a fresh one of its own on the heap.
class RasterTest : public ::testing::Test {
 protected:
  std::unique_ptr<Raster> raster_ = std::make_unique<Raster>();
  Raster& r() { return *raster_; }

  Pixels Snapshot() const {
    return Pixels(raster_->pixels(),
                  raster_->pixels() + kScreenColumns * kScreenRows);
  }
  // Points whose colour differs from `before`.
  std::set<Point> Changed(const Pixels& before) const {
    std::set<Point> out;
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        if (raster_->pixel(col, row) != before[row * kScreenColumns + col]) {
          out.insert({col, row});
        }
      }
    }
    return out;
  }
  std::set<Point> OfColour(uint8_t colour) const {
    std::set<Point> out;
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        if (raster_->pixel(col, row) == colour) out.insert({col, row});
      }
    }
    return out;
  }
  // Every pixel a different-looking colour, so XOR and copies show.
  void PaintNoise() {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        r().plot(col, row, (col * 7 + row * 3 + (col ^ row)) & 15);
      }
    }
  }
};

// Counts pixels of a colour (a whole-screen scan).
int Count(const Raster& raster, uint8_t colour) {
  int n = 0;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    n += raster.pixels()[i] == colour;
  }
  return n;
}

TEST_F(RasterTest, ViewportMakesCoordinatesRelativeAndClips) {
  r().set_viewport(100, 50, 199, 149, true);
  r().set_fill_colour(4);
  r().fill_rect(-20, -20, 500, 500);
  EXPECT_EQ(Count(r(), 4), 100 * 100);
  EXPECT_EQ(r().pixel(100, 50), 4);
  EXPECT_EQ(r().pixel(199, 149), 4);
  EXPECT_EQ(r().pixel(99, 50), 0);
  EXPECT_EQ(r().pixel(200, 149), 0);
  EXPECT_EQ(r().pixel(100, 150), 0);

  r().plot(0, 0, 9);
  r().plot(-1, 0, 9);  // outside the viewport
  EXPECT_EQ(r().pixel(100, 50), 9);
  EXPECT_EQ(r().pixel(99, 50), 0);

  // Without clipping the viewport only moves the origin; the screen still
  // bounds everything, even far beyond it.
  r().set_viewport(100, 50, 199, 149, false);
  r().set_fill_colour(2);
  r().fill_rect(-200, -100, 100000, 100000);
  EXPECT_EQ(Count(r(), 2), kScreenColumns * kScreenRows);
}

TEST_F(RasterTest, BarIncludesBothCornersInEitherOrder) {
  struct Case {
    int l, t, r, b;
  };
  for (const Case c : {Case{10, 20, 30, 40}, Case{30, 40, 10, 20},
                       Case{30, 20, 10, 40}, Case{5, 5, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    r().reset();
    r().set_fill_colour(12);
    r().fill_rect(c.l, c.t, c.r, c.b);
    const std::set<Point> got = OfColour(12);
    std::set<Point> want;
    for (int row = std::min(c.t, c.b); row <= std::max(c.t, c.b); ++row) {
      for (int col = std::min(c.l, c.r); col <= std::max(c.l, c.r); ++col) {
        want.insert({col, row});
      }
    }
    EXPECT_EQ(got, want);
  }
  // A bar reaching past the screen on every side is cut, not wrapped.
  r().reset();
  r().set_fill_colour(3);
  r().fill_rect(-5, -5, kScreenColumns + 5, kScreenRows + 5);
  EXPECT_EQ(Count(r(), 3), kScreenColumns * kScreenRows);
}

TEST_F(RasterTest, LinesDrawBothEndsAndOnePixelPerMajorStep) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case c : {Case{10, 10, 50, 10}, Case{50, 12, 10, 12},
                       Case{20, 30, 20, 5}, Case{0, 0, 30, 30},
                       Case{100, 100, 60, 120}, Case{200, 50, 203, 90},
                       Case{7, 7, 7, 7}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    r().reset();
    r().set_colour(14);
    r().line(c.x1, c.y1, c.x2, c.y2);
    const std::set<Point> got = OfColour(14);
    EXPECT_TRUE(got.count({c.x1, c.y1}));
    EXPECT_TRUE(got.count({c.x2, c.y2}));
    const int n = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    EXPECT_EQ(static_cast<int>(got.size()), n + 1);
    // Connected: every pixel but the last has a neighbour one step on.
    for (const Point& p : got) {
      if (p == Point{c.x2, c.y2}) continue;
      bool neighbour = false;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          if ((dx || dy) && got.count({p.first + dx, p.second + dy})) neighbour = true;
        }
      }
      EXPECT_TRUE(neighbour) << p.first << "," << p.second;
    }
  }
}

TEST_F(RasterTest, LinesStayNearestToTheIdealLine) {
  struct Case {
    int x1, y1, x2, y2;
    std::set<Point> want;
  };
  const Case cases[] = {
      {10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {13, 11, 10, 10, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {10, 10, 15, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}},
      {20, 20, 21, 23, {{20, 20}, {20, 21}, {21, 22}, {21, 23}}},
  };
  for (const Case& c : cases) {
    r().reset();
    r().line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(OfColour(15), c.want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(RasterTest, DottedPatternStartsAtTheFirstPointOfEachLine) {
  r().set_colour(15);
  r().set_line_style(LineStyle::kDotted);
  r().line(10, 10, 40, 10);  // left to right
  r().line(40, 12, 10, 12);  // right to left: pattern counted from x = 40
  r().line(5, 20, 5, 50);    // vertical
  for (int i = 0; i <= 30; ++i) {
    const uint8_t on = (i % 4) < 2 ? 15 : 0;
    EXPECT_EQ(r().pixel(10 + i, 10), on) << i;
    EXPECT_EQ(r().pixel(40 - i, 12), on) << i;
    EXPECT_EQ(r().pixel(5, 20 + i), on) << i;
  }
}

TEST_F(RasterTest, ClippedLinesKeepTheirPixelsAndPattern) {
  // A line drawn wholly on the screen, then the same line moved by an
  // origin offset so that its ends leave the screen: wherever both are
  // visible they must agree, pattern included.
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case lines[] = {{0, 0, 600, 300},   {10, 470, 630, 5}, {0, 0, 300, 470},
                        {600, 10, 20, 460}, {5, 5, 7, 470},   {639, 479, 0, 0}};
  const Point shifts[] = {{-200, -100}, {150, 200}, {-450, 30}, {20, -400}};
  for (const LineStyle style : {LineStyle::kSolid, LineStyle::kDotted}) {
    for (const Case& c : lines) {
      r().reset();
      r().set_line_style(style);
      r().line(c.x1, c.y1, c.x2, c.y2);
      const Pixels whole = Snapshot();
      int compared = 0;  // lit pixels checked, over all shifts
      for (const Point& shift : shifts) {
        r().reset();
        r().set_line_style(style);
        r().set_viewport(shift.first, shift.second, 10000, 10000, true);
        r().line(c.x1, c.y1, c.x2, c.y2);
        for (int row = 0; row < kScreenRows; ++row) {
          for (int col = 0; col < kScreenColumns; ++col) {
            const int wc = col - shift.first, wr = row - shift.second;
            const bool seen = wc >= 0 && wc < kScreenColumns && wr >= 0 && wr < kScreenRows;
            const uint8_t want = seen ? whole[wr * kScreenColumns + wc] : 0;
            ASSERT_EQ(r().pixel(col, row), want)
                << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " shifted "
                << shift.first << "," << shift.second << " at " << col << "," << row;
            compared += want != 0;
          }
        }
      }
      EXPECT_GT(compared, 100);
    }
  }
  // Very distant end points cost only their visible part and still land.
  r().reset();
  r().line(-2000000000, 240, 2000000000, 240);
  EXPECT_EQ(Count(r(), 15), kScreenColumns);
  r().reset();
  r().line(-2000000000, -2000000000, 2000000000, 2000000000);
  for (int i = 0; i < kScreenRows; ++i) EXPECT_EQ(r().pixel(i, i), 15) << i;
}

TEST_F(RasterTest, XorOutlineDrawsEachPixelOnceAndUndoesItself) {
  struct Case {
    int l, t, r, b;
  };
  for (const LineStyle style : {LineStyle::kSolid, LineStyle::kDotted}) {
    for (const Case c : {Case{10, 10, 60, 40}, Case{60, 40, 10, 10},
                         Case{10, 10, 11, 11}, Case{20, 5, 20, 45},
                         Case{5, 30, 70, 30}, Case{8, 8, 8, 8},
                         Case{-5, -5, 700, 500}}) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << " box "
                                      << c.l << "," << c.t << "," << c.r << "," << c.b);
      r().reset();
      PaintNoise();
      const Pixels before = Snapshot();
      r().set_write_mode(WriteMode::kXor);
      r().set_line_style(style);
      r().set_colour(15);
      r().outline_rect(c.l, c.t, c.r, c.b);
      const std::set<Point> once = Changed(before);
      const int l = std::min(c.l, c.r), rr = std::max(c.l, c.r);
      const int t = std::min(c.t, c.b), b = std::max(c.t, c.b);
      // Solid: the whole perimeter (on screen) flipped exactly once.
      if (style == LineStyle::kSolid) {
        std::set<Point> perimeter;
        for (int col = l; col <= rr; ++col) {
          perimeter.insert({col, t});
          perimeter.insert({col, b});
        }
        for (int row = t; row <= b; ++row) {
          perimeter.insert({l, row});
          perimeter.insert({rr, row});
        }
        std::erase_if(perimeter, [](const Point& p) {
          return p.first < 0 || p.first >= kScreenColumns || p.second < 0 ||
                 p.second >= kScreenRows;
        });
        EXPECT_EQ(once, perimeter);
      }
      for (const Point& p : once) {
        EXPECT_EQ(r().pixel(p.first, p.second),
                  before[p.second * kScreenColumns + p.first] ^ 15);
      }
      r().outline_rect(c.l, c.t, c.r, c.b);
      EXPECT_TRUE(Changed(before).empty());
    }
  }
}

TEST_F(RasterTest, DottedOutlineRestartsThePatternAtEachSide) {
  r().set_line_style(LineStyle::kDotted);
  r().outline_rect(10, 10, 20, 20);
  // Top side from the left corner, right side from the row below the top,
  // bottom side from the column left of the right edge, left side upwards.
  for (int i = 0; i <= 10; ++i) {
    const uint8_t on = (i % 4) < 2 ? 15 : 0;
    EXPECT_EQ(r().pixel(10 + i, 10), on) << "top " << i;
    if (i < 10) {
      EXPECT_EQ(r().pixel(20, 11 + i), on) << "right " << i;
      EXPECT_EQ(r().pixel(19 - i, 20), on) << "bottom " << i;
    }
    if (i < 9) {
      EXPECT_EQ(r().pixel(10, 19 - i), on) << "left " << i;
    }
  }
}

TEST_F(RasterTest, DiscIsTheRoundPointSetWithItsOutlineInTheDrawingColour) {
  for (const int radius : {0, 1, 2, 5, 13, 40}) {
    SCOPED_TRACE(radius);
    r().reset();
    r().set_colour(14);
    r().set_fill_colour(4);
    const int cx = 300, cy = 200;
    r().fill_disc(cx, cy, radius);
    auto in = [&](int dx, int dy) {
      return dx * dx + dy * dy <= radius * radius + radius;
    };
    for (int dy = -radius - 2; dy <= radius + 2; ++dy) {
      for (int dx = -radius - 2; dx <= radius + 2; ++dx) {
        const uint8_t got = r().pixel(cx + dx, cy + dy);
        if (!in(dx, dy)) {
          ASSERT_EQ(got, 0) << dx << "," << dy;
        } else {
          const bool edge = !in(dx - 1, dy) || !in(dx + 1, dy) ||
                            !in(dx, dy - 1) || !in(dx, dy + 1);
          ASSERT_EQ(got, edge ? 14 : 4) << dx << "," << dy;
        }
      }
    }
    // Four-fold symmetric and as wide as it is high: radius at the extremes.
    EXPECT_EQ(r().pixel(cx + radius, cy), 14);
    EXPECT_EQ(r().pixel(cx - radius, cy), 14);
    EXPECT_EQ(r().pixel(cx, cy + radius), 14);
    EXPECT_EQ(r().pixel(cx, cy - radius), 14);
  }
  // A disc cut by the viewport draws only inside it.
  r().reset();
  r().set_viewport(0, 0, 99, 99, true);
  r().fill_disc(95, 95, 20);
  EXPECT_EQ(r().pixel(99, 95), 15);
  EXPECT_EQ(r().pixel(100, 95), 0);
  EXPECT_EQ(r().pixel(95, 100), 0);
}

TEST_F(RasterTest, TextPaintsOnlyTheGlyphPixelsAndAdvances) {
  PaintNoise();
  const Pixels before = Snapshot();
  r().set_colour(2);
  r().move_to(100, 60);
  r().write_text("A\xC8");  // a letter, then a byte without a picture
  for (int i = 0; i < 2; ++i) {
    const uint8_t* glyph = platform::font_glyph(i == 0 ? 'A' : 0xC8);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int x = 100 + 8 * i + col, y = 60 + row;
        const bool set = glyph[row] & (0x80 >> col);
        EXPECT_EQ(r().pixel(x, y), set ? 2 : before[y * kScreenColumns + x])
            << i << ":" << col << "," << row;
      }
    }
  }
  // The position moved on by 8 per character.
  r().set_colour(9);
  r().write_text("A");
  EXPECT_EQ(r().pixel(116 + 1, 60 + 6), 9);  // bottom-left stroke of the A

  // A glyph half outside the viewport is cut at the viewport's edge.
  r().reset();
  r().set_viewport(0, 0, 203, 479, true);
  r().move_to(200, 0);
  r().write_text("H");
  std::set<Point> got = OfColour(15);
  EXPECT_FALSE(got.empty());
  for (const Point& p : got) EXPECT_LE(p.first, 203);
}

// The whole font drawn large, for a person to read, and checked for glyphs
// that came out blank or identical by a slip in the pictures.
TEST_F(RasterTest, FontSheet) {
  std::set<std::vector<uint8_t>> seen;
  for (int c = 33; c <= 126; ++c) {
    const uint8_t* g = platform::font_glyph(static_cast<uint8_t>(c));
    std::vector<uint8_t> bits(g, g + 8);
    EXPECT_NE(bits, std::vector<uint8_t>(8, 0)) << "blank glyph " << c;
    EXPECT_TRUE(seen.insert(bits).second) << "glyph " << c << " repeats another";
  }
  const uint8_t* fallback = platform::font_glyph(0x80);
  EXPECT_FALSE(seen.count(std::vector<uint8_t>(fallback, fallback + 8)));
  for (int c : {1, 127, 200, 255}) {
    EXPECT_TRUE(std::equal(fallback, fallback + 8, platform::font_glyph(static_cast<uint8_t>(c))));
  }

  // 16 glyphs a line, every byte value, then a sample of running text.
  r().set_colour(15);
  for (int line = 0; line < 16; ++line) {
    char text[17] = {};
    for (int i = 0; i < 16; ++i) {
      const int c = line * 16 + i;
      text[i] = static_cast<char>(c == 0 ? ' ' : c);
    }
    r().move_to(8, 8 + 12 * line);
    r().write_text(text);
  }
  r().move_to(8, 210);
  r().write_text("The quick brown fox jumps over the lazy dog. 0123456789");
  r().move_to(8, 222);
  r().write_text("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (x+y)*2=7%");
  r().move_to(8, 234);
  r().write_text("Calculator  Clock  Diary  Notepad  Filer  Exit  x:123 y:456");
  std::filesystem::create_directories(VELTRIN_TEST_OUTPUT_DIR);
  std::string error;
  EXPECT_TRUE(platform::write_indexed_png(
      std::string(VELTRIN_TEST_OUTPUT_DIR) + "/raster-font.png", r().pixels(),
      kScreenColumns, kScreenRows, r().palette(), platform::kPaletteSize, &error))
      << error;
}

TEST_F(RasterTest, AreaSizeFollowsTheRowRule) {
  struct Case {
    int l, t, r, b;
    uint32_t size;
  };
  for (const Case c : {
           Case{0, 0, 0, 0, 6 + 4 * 1 * 1},
           Case{0, 0, 7, 0, 6 + 4 * 1 * 1},
           Case{0, 0, 8, 0, 6 + 4 * 2 * 1},
           Case{10, 20, 122, 210, 6 + 4 * 15 * 191},  // 113 x 191 pixels
           Case{122, 210, 10, 20, 6 + 4 * 15 * 191},
           Case{0, 0, 639, 479, 6 + 4 * 80 * 480},  // impossible: > 65535
       }) {
    EXPECT_EQ(r().area_size(c.l, c.t, c.r, c.b), c.size)
        << c.l << "," << c.t << "," << c.r << "," << c.b;
  }
  EXPECT_GT(r().area_size(-2000000000, -2000000000, 2000000000, 2000000000),
            65535u);
}

TEST_F(RasterTest, SavedAreaComesBackAtAnotherPlace) {
  PaintNoise();
  const Pixels before = Snapshot();
  // Odd width and odd offsets exercise the half bytes.
  const int l = 33, t = 41, rr = 33 + 112, b = 41 + 190;
  const uint32_t size = r().area_size(l, t, rr, b);
  std::vector<uint8_t> block(size);
  EXPECT_FALSE(r().save_area(l, t, rr, b, block.data(), size - 1));
  ASSERT_TRUE(r().save_area(l, t, rr, b, block.data(), size));

  r().set_fill_colour(0);
  r().fill_rect(0, 0, kScreenColumns - 1, kScreenRows - 1);
  r().restore_area(301, 200, block.data(), WriteMode::kCopy);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const bool inside = col >= 301 && col <= 301 + 112 && row >= 200 && row <= 200 + 190;
      const uint8_t want =
          inside ? before[(row - 200 + t) * kScreenColumns + col - 301 + l] : 0;
      ASSERT_EQ(r().pixel(col, row), want) << col << "," << row;
    }
  }

  // Cut by the left edge at an odd column of the area.
  r().restore_area(-3, 0, block.data(), WriteMode::kCopy);
  for (int row = 0; row <= 190; ++row) {
    for (int col = 0; col <= 109; ++col) {
      ASSERT_EQ(r().pixel(col, row), before[(row + t) * kScreenColumns + col + 3 + l])
          << col << "," << row;
    }
  }

  // XOR twice puts the screen back; a restore past the edge is clipped.
  const Pixels now = Snapshot();
  r().restore_area(600, 400, block.data(), WriteMode::kXor);
  EXPECT_NE(Snapshot(), now);
  r().restore_area(600, 400, block.data(), WriteMode::kXor);
  EXPECT_EQ(Snapshot(), now);

  // Off-screen pixels save as 0; a block never saved into is ignored. An
  // even colour, so a stray low bit shows.
  r().reset();
  r().set_fill_colour(10);
  r().fill_rect(0, 0, kScreenColumns - 1, kScreenRows - 1);
  std::vector<uint8_t> edge(r().area_size(-3, -2, 4, 5));
  ASSERT_TRUE(r().save_area(-3, -2, 4, 5, edge.data(), edge.size()));
  r().restore_area(100, 100, edge.data(), WriteMode::kCopy);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(r().pixel(100 + x, 100 + y), (x >= 3 && y >= 2) ? 10 : 0) << x << "," << y;
    }
  }
  const Pixels saved = Snapshot();
  std::vector<uint8_t> zeros(64, 0);
  r().restore_area(0, 0, zeros.data(), WriteMode::kCopy);
  EXPECT_EQ(Snapshot(), saved);

  // Too large for the format: refused whatever the capacity.
  std::vector<uint8_t> big(200000);
  EXPECT_FALSE(r().save_area(0, 0, 639, 479, big.data(), big.size()));
}

TEST_F(RasterTest, GenerationAndDirtyRowsFollowDrawing) {
  int first = 0, last = 0;
  r().take_dirty_rows(&first, &last);
  r().take_dirty_rows(&first, &last);
  EXPECT_GT(first, last);

  uint64_t g = r().generation();
  r().set_colour(3);  // state only
  r().move_to(5, 5);
  r().set_viewport(0, 0, 10, 10, true);
  EXPECT_EQ(r().generation(), g);
  r().take_dirty_rows(&first, &last);
  EXPECT_GT(first, last);

  r().set_viewport(0, 0, kScreenColumns - 1, kScreenRows - 1, true);
  r().plot(5, 100, 3);
  EXPECT_GT(r().generation(), g);
  r().fill_rect(0, 20, 9, 30);
  r().take_dirty_rows(&first, &last);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(last, 100);

  r().line(0, 300, 50, 310);
  r().restore_area(0, 0, nullptr, WriteMode::kCopy);
  r().take_dirty_rows(&first, &last);
  EXPECT_EQ(first, 300);
  EXPECT_EQ(last, 310);

  g = r().generation();
  r().set_palette_entry(3, 240, 240, 230);
  EXPECT_GT(r().generation(), g);
  EXPECT_EQ(r().palette()[3], (platform::Rgb{240, 240, 230}));
  r().take_dirty_rows(&first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, kScreenRows - 1);
}

TEST_F(RasterTest, ColoursAreFourBitIndices) {
  PaintNoise();
  r().set_colour(0x1F);
  r().set_write_mode(WriteMode::kXor);
  r().line(0, 0, kScreenColumns - 1, 0);
  r().set_fill_colour(0x33);
  r().fill_rect(0, 1, 9, 1);
  for (int i = 0; i < kScreenColumns * 2; ++i) EXPECT_LT(r().pixels()[i], 16);
  EXPECT_EQ(r().pixel(0, 1), 3);
}

// A display that can be refused, for the mode changes.
class FakeDisplay : public platform::Backend {
 public:
  bool can_open = true;
  int opened = 0, closed = 0;
  bool open_display() override {
    ++opened;
    return can_open;
  }
  void close_display() override { ++closed; }
  void wait_retrace() override {}
  bool mouse_present() override { return true; }
  platform::MouseReading read_mouse() override { return {}; }
  bool key_waiting() override { return false; }
  uint8_t read_key_byte() override { return 0; }
  platform::TimeOfDay time_of_day() override { return {}; }
  platform::CalendarDate date() override { return {}; }
  void console_write(std::string_view) override {}
  bool end_requested() override { return false; }
};

TEST(RasterModeTest, EnteringGraphicsSetsTheDefaultStateOrReportsNoDisplay) {
  FakeDisplay display;
  display.can_open = false;
  platform::install(&display);
  Raster& g = platform::gfx();
  EXPECT_GE(platform::graphics_attach_driver(), 0);
  platform::graphics_enter();
  EXPECT_EQ(platform::graphics_status(), platform::kGraphicsNotDetected);
  EXPECT_FALSE(platform::in_graphics());

  platform::install(nullptr);  // no backend: no display either
  platform::graphics_enter();
  EXPECT_EQ(platform::graphics_status(), platform::kGraphicsNotDetected);

  display.can_open = true;
  platform::install(&display);
  // Leftovers from earlier drawing must not survive the mode set.
  g.set_viewport(10, 10, 20, 20, false);
  g.set_write_mode(WriteMode::kXor);
  g.set_line_style(LineStyle::kDotted);
  g.set_palette_entry(1, 1, 2, 3);
  g.set_colour(4);
  g.plot(0, 0, 9);
  platform::graphics_enter();
  EXPECT_EQ(platform::graphics_status(), platform::kGraphicsOk);
  EXPECT_TRUE(platform::in_graphics());
  EXPECT_TRUE(std::equal(g.palette(), g.palette() + 16, platform::kDefaultPalette));
  EXPECT_EQ(Count(g, 0), kScreenColumns * kScreenRows);
  g.line(0, 479, 639, 479);  // full screen, solid, copy, white
  EXPECT_EQ(Count(g, 15), kScreenColumns);
  g.move_to(0, 0);
  g.write_text("|");
  EXPECT_EQ(g.pixel(3, 0), 15);

  // clear_viewport uses the background and leaves the rest alone.
  g.set_viewport(100, 100, 109, 104, true);
  g.set_background(6);
  g.clear_viewport();
  EXPECT_EQ(Count(g, 6), 10 * 5);
  g.clear_screen();
  EXPECT_EQ(Count(g, 6), kScreenColumns * kScreenRows);

  platform::graphics_leave();
  platform::graphics_leave();
  EXPECT_FALSE(platform::in_graphics());
  EXPECT_EQ(display.closed, 1);
  platform::install(nullptr);
  EXPECT_EQ(Count(platform::gfx(), 0), kScreenColumns * kScreenRows);
}

}  // namespace
