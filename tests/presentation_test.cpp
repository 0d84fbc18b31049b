// The picture every host presents: the rows it says changed, the pointer
// composed over the converted screen but never into it, and the picture
// scaled into a host's output (placed, cut, converted) pixel for pixel.
#include "hosts/kit/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/kit/scaled_output.h"
#include "hosts/kit/view.h"

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::PointerLook;
using platform::PresentedRows;

uint32_t Argb(const platform::Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

struct Band {
  int first, last;
  bool operator==(const Band&) const = default;
};

std::vector<Band> Bands(const PresentedRows& rows) {
  std::vector<Band> out;
  for (int b = 0; b < rows.count; ++b) out.push_back({rows.bands[b].first, rows.bands[b].last});
  return out;
}

class PresentationTest : public ::testing::Test {
 protected:
  platform::Raster screen_;
  platform::Presentation presentation_;
  uint32_t Shown(int column, int row) const {
    return presentation_.pixels()[row * kScreenColumns + column];
  }
};

TEST_F(PresentationTest, ChangedRowsAndThePointersRowsAreShownAgain) {
  const PointerLook hidden;
  PresentedRows rows = presentation_.update(screen_, hidden);
  EXPECT_TRUE(rows.whole);
  EXPECT_EQ(Bands(rows), (std::vector<Band>{{0, kScreenRows - 1}}));
  EXPECT_FALSE(presentation_.changed(screen_, hidden));

  screen_.plot(3, 40, 14);
  EXPECT_TRUE(presentation_.changed(screen_, hidden));
  rows = presentation_.update(screen_, hidden);
  EXPECT_FALSE(rows.whole);
  EXPECT_EQ(Bands(rows), (std::vector<Band>{{40, 40}}));
  EXPECT_EQ(rows.bands[0].first_column, 3);  // only what was drawn
  EXPECT_EQ(rows.bands[0].last_column, 3);
  EXPECT_EQ(Shown(3, 40), Argb(platform::kDefaultPalette[14]));

  // Shown at (100, 200), then moved to (10, 470): the arrow's rows where
  // it was and, cut to the screen, where it is.
  const PointerLook at{true, 100, 200};
  rows = presentation_.update(screen_, at);
  EXPECT_EQ(Bands(rows), (std::vector<Band>{{200, 200 + platform::kPointerHeight - 1}}));
  EXPECT_EQ(Shown(100, 200), 0xFF000000u);  // the hot spot: outline
  EXPECT_EQ(Shown(101, 203), 0xFFFFFFFFu);  // inside the arrow
  EXPECT_EQ(screen_.pixel(101, 203), 0);    // screen memory untouched

  const PointerLook moved{true, 10, 470};
  EXPECT_TRUE(presentation_.changed(screen_, moved));
  rows = presentation_.update(screen_, moved);
  EXPECT_EQ(Bands(rows), (std::vector<Band>{{200, 200 + platform::kPointerHeight - 1},
                                            {470, kScreenRows - 1}}));
  EXPECT_EQ(rows.bands[1].first_column, 10);
  EXPECT_EQ(rows.bands[1].last_column, 10 + platform::kPointerWidth - 1);
  EXPECT_EQ(Shown(101, 203), Argb(platform::kDefaultPalette[0]));
  EXPECT_EQ(Shown(10, 470), 0xFF000000u);

  // A palette change and a lost display both show everything again.
  screen_.set_palette_entry(0, 10, 20, 30);
  rows = presentation_.update(screen_, moved);
  EXPECT_TRUE(rows.whole);
  EXPECT_EQ(Shown(639, 0), 0xFF0A141Eu);
  EXPECT_EQ(Shown(10, 470), 0xFF000000u);  // the pointer stays over it
  presentation_.invalidate();
  EXPECT_TRUE(presentation_.changed(screen_, moved));
  EXPECT_TRUE(presentation_.update(screen_, moved).whole);
}

// Whatever is drawn, converting only what the raster says changed gives
// the same picture as converting the whole screen, the pointer over it.
TEST_F(PresentationTest, ChangedAreasAloneKeepThePictureExact) {
  platform::FrameColours colours;
  platform::make_frame_colours(platform::kDefaultPalette, &colours);
  std::vector<uint32_t> whole(kScreenColumns * kScreenRows);
  uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
  };
  std::vector<uint8_t> area(70000);
  PointerLook pointer{true, 320, 240};
  presentation_.update(screen_, pointer);
  for (int step = 0; step < 400; ++step) {
    screen_.set_viewport(0, 0, 639, 479, true);
    screen_.set_colour(next(16));
    screen_.set_fill_colour(next(16));
    screen_.set_write_mode(next(3) == 0 ? platform::WriteMode::kXor
                                        : platform::WriteMode::kCopy);
    screen_.set_line_style(next(2) == 0 ? platform::LineStyle::kDotted
                                        : platform::LineStyle::kSolid);
    const int x1 = next(800) - 80, y1 = next(600) - 60;
    const int x2 = next(800) - 80, y2 = next(600) - 60;
    switch (next(7)) {
      case 0: screen_.line(x1, y1, x2, y2); break;
      case 1: screen_.outline_rect(x1, y1, x2, y2); break;
      case 2: screen_.fill_rect(x1, y1, x1 + next(90), y1 + next(90)); break;
      case 3: screen_.fill_disc(x1, y1, next(40)); break;
      case 4: screen_.plot(x1, y1, next(16)); break;
      case 5: screen_.move_to(x1, y1); screen_.write_text("Veltrin 1+2"); break;
      case 6: {
        const int w = next(120), h = next(120);
        if (screen_.save_area(x1, y1, x1 + w, y1 + h, area.data(), area.size())) {
          screen_.restore_area(x2, y2, area.data(),
                               next(2) == 0 ? platform::WriteMode::kXor
                                            : platform::WriteMode::kCopy);
        }
        break;
      }
    }
    if (next(4) == 0) {
      pointer = PointerLook{next(5) != 0, static_cast<int16_t>(next(kScreenColumns)),
                            static_cast<int16_t>(next(kScreenRows))};
      if (!pointer.shown) pointer = PointerLook{};
    }
    presentation_.update(screen_, pointer);
    platform::convert_rows(screen_.pixels(), colours, whole.data(), 0, kScreenRows - 1);
    if (pointer.shown) platform::draw_pointer(whole.data(), pointer.column, pointer.row);
    const int differ = std::mismatch(whole.begin(), whole.end(), presentation_.pixels()).first -
                       whole.begin();
    ASSERT_EQ(differ, kScreenColumns * kScreenRows)
        << "step " << step << ": first difference at (" << differ % kScreenColumns << ", "
        << differ / kScreenColumns << ")";
  }
}

// A dragged outline (drawn, then drawn again a little further on, in XOR)
// is presented as thin strips along its sides, not the box they bound.
TEST(RasterDirtyAreas, AnOutlineMovedIsItsSidesNotItsBox) {
  platform::Raster screen;
  platform::Raster::DirtyArea areas[platform::Raster::kDirtyAreas];
  screen.take_dirty_areas(areas);  // the reset's whole screen
  screen.set_write_mode(platform::WriteMode::kXor);
  screen.set_line_style(platform::LineStyle::kDotted);
  screen.outline_rect(100, 100, 300, 400);
  screen.outline_rect(104, 103, 304, 403);
  const int count = screen.take_dirty_areas(areas);
  EXPECT_EQ(count, 4);
  int64_t pixels = 0;
  for (int i = 0; i < count; ++i) {
    pixels += int64_t{areas[i].last_row - areas[i].first_row + 1} *
              (areas[i].last_column - areas[i].first_column + 1);
  }
  EXPECT_LT(pixels, 205 * 304 / 10);  // a tenth of the box at most
  // The single area still bounds them all.
  screen.outline_rect(0, 0, 10, 10);
  const platform::Raster::DirtyArea all = screen.take_dirty_area();
  EXPECT_EQ(all.first_row, 0);
  EXPECT_EQ(all.last_column, 10);
  EXPECT_EQ(screen.take_dirty_areas(areas), 0);  // taken
}

// Drawing wholly inside a marked area (a fill's rows, text on a bar just
// filled) adds no area and moves none.
TEST(RasterDirtyAreas, DrawingInsideAMarkedAreaKeepsTheMarks) {
  platform::Raster screen;
  platform::Raster::DirtyArea areas[platform::Raster::kDirtyAreas];
  screen.take_dirty_areas(areas);  // the reset's whole screen
  screen.set_fill_colour(4);
  screen.fill_rect(10, 10, 100, 60);
  screen.fill_rect(400, 300, 500, 420);
  screen.fill_rect(20, 20, 90, 50);      // inside the first
  screen.fill_rect(400, 300, 500, 300);  // the second's top row
  screen.fill_rect(450, 420, 450, 420);  // its last pixel
  const int count = screen.take_dirty_areas(areas);
  ASSERT_EQ(count, 2);
  const auto same = [](const platform::Raster::DirtyArea& a, int top, int bottom,
                       int left, int right) {
    return a.first_row == top && a.last_row == bottom && a.first_column == left &&
           a.last_column == right;
  };
  EXPECT_TRUE(same(areas[0], 10, 60, 10, 100) || same(areas[1], 10, 60, 10, 100));
  EXPECT_TRUE(same(areas[0], 300, 420, 400, 500) || same(areas[1], 300, 420, 400, 500));
  // One pixel past the second still marks it.
  screen.fill_rect(400, 300, 500, 420);
  screen.fill_rect(501, 300, 501, 300);
  const platform::Raster::DirtyArea all = screen.take_dirty_area();
  EXPECT_EQ(all.last_column, 501);
}

TEST(PointerLook, ShownOnlyAtLevelZero) {
  const platform::MouseReading mouse{12, 34, 1};
  EXPECT_EQ(platform::pointer_look(mouse, 0), (PointerLook{true, 12, 34}));
  EXPECT_EQ(platform::pointer_look(mouse, -1), PointerLook{});
  EXPECT_EQ(platform::pointer_look(platform::kMouseAtReset, 0),
            (PointerLook{true, kScreenColumns / 2, kScreenRows / 2}));
}

TEST(PointerReadGate, AnUnreadStateHoldsTwoPollsAtMost) {
  platform::PointerReadGate gate;
  EXPECT_FALSE(gate.holds(platform::kMouseAtReset));  // as the program last read it
  // Each part of the state counts: position and buttons.
  const platform::MouseReading changes[] = {{10, 240, 0}, {320, 10, 0}, {320, 240, 1}};
  for (const platform::MouseReading& moved : changes) {
    gate.read(platform::kMouseAtReset);
    EXPECT_TRUE(gate.holds(moved));
    EXPECT_TRUE(gate.holds(moved));
    EXPECT_FALSE(gate.holds(moved));  // shown now, whoever reads
    EXPECT_FALSE(gate.holds(moved));
  }
  // A read of the new state lets it through; the next change holds again.
  gate.read(changes[2]);
  EXPECT_FALSE(gate.holds(changes[2]));
  EXPECT_TRUE(gate.holds(changes[0]));
}

// A picture whose every pixel differs from its neighbours.
std::vector<uint32_t> Picture() {
  std::vector<uint32_t> picture(kScreenColumns * kScreenRows);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i);
  return picture;
}

constexpr uint32_t kUntouched = 0x12345678u;

// Byte order turned round, to stand for a host's own pixel format.
void Reversed(const uint32_t* in, int count, uint8_t* out, void*) {
  for (int i = 0; i < count; ++i) {
    const uint32_t reversed = __builtin_bswap32(in[i]);
    std::memcpy(out + i * 4, &reversed, 4);
  }
}

TEST(ScaledOutput, BandsArePlacedScaledCutAndConverted) {
  const std::vector<uint32_t> picture = Picture();
  struct Case {
    int width, height;  // the output
    bool convert;
    int rect_count;
  } cases[] = {
      {640, 480, false, 3},     // scale 1
      {1920, 1440, false, 3},   // scale 3, the whole width straight in
      {2000, 1500, false, 3},   // scale 3 with a border round it
      {2000, 1500, true, 3},
      {1300, 970, true, 3},     // scale 2
      {600, 470, false, 2},     // smaller than the picture: cut, the last row off
      {3200, 2400, false, 3},   // scale 5, the general widening
  };
  PresentedRows rows;
  rows.count = 3;
  rows.bands[0] = {0, 10, 0, kScreenColumns - 1};
  rows.bands[1] = {200, 218, 0, kScreenColumns - 1};
  rows.bands[2] = {479, 479, 0, kScreenColumns - 1};
  for (const Case& c : cases) {
    const platform::PictureFit fit = platform::fit_picture(c.width, c.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, kUntouched);
    platform::OutputSurface out;
    out.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    out.width = c.width;
    out.height = c.height;
    out.pitch = c.width * 4;
    platform::OutputRect rects[PresentedRows::kMaxBands];
    platform::ScaledOutput scaler;
    const int rect_count =
        scaler.write(picture.data(), rows, fit, out, rects,
                     c.convert ? Reversed : nullptr, nullptr);
    EXPECT_EQ(rect_count, c.rect_count) << c.width;
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 3; ++y) {
      for (int x = 0; x < c.width && wrong < 3; ++x) {
        const int column = (x - fit.x) / fit.scale, row = (y - fit.y) / fit.scale;
        const bool on = x >= fit.x && y >= fit.y && column < kScreenColumns &&
                        row < kScreenRows;
        bool in_band = false;
        for (const auto& band : rows.bands) in_band |= on && row >= band.first && row <= band.last;
        uint32_t want = kUntouched;
        if (in_band) {
          want = picture[row * kScreenColumns + column];
          if (c.convert) want = __builtin_bswap32(want);
        }
        if (pixels[static_cast<size_t>(y) * c.width + x] != want) {
          ADD_FAILURE() << c.width << "x" << c.height << ": (" << x << ", " << y
                        << ") is " << std::hex << pixels[static_cast<size_t>(y) * c.width + x]
                        << ", want " << want;
          ++wrong;
        }
      }
    }
    // The areas handed to the host: each band's rows, the picture's columns.
    const int left = std::max(fit.x, 0);
    EXPECT_EQ(rects[1].x, left);
    EXPECT_EQ(rects[1].y, fit.y + 200 * fit.scale);
    EXPECT_EQ(rects[1].h, 19 * fit.scale);
    EXPECT_EQ(rects[1].w, std::min(fit.x + kScreenColumns * fit.scale, c.width) - left);
  }
}

// A step of the comparisons below: what is drawn, then where the pointer
// and the progress are as the presentations update.
struct Step {
  const char* what;
  void (*draw)(platform::Raster&);
  PointerLook pointer;
  platform::ProgressLook progress = {};
};

// The indexed picture is the ARGB one before conversion: through the
// palette and the pointer's two colours every pixel is the same, and every
// update names the same rows, step by step.
TEST(IndexedPresentationTest, SameRowsAndPixelsAsTheConvertedPicture) {
  platform::Raster screen;
  platform::Presentation argb;
  std::vector<uint8_t> indices(kScreenColumns * kScreenRows, 0xEE);
  platform::IndexedPresentation indexed(indices.data());
  const auto colour = [&](uint8_t index) {
    if (index == platform::kPointerOutlineIndex) return 0xFF000000u;
    if (index == platform::kPointerFillIndex) return 0xFFFFFFFFu;
    EXPECT_LT(index, platform::kPaletteSize);
    return Argb(screen.palette()[index & 15]);
  };
  const Step steps[] = {
      {"first", [](platform::Raster&) {}, PointerLook{}},
      {"a bar", [](platform::Raster& r) { r.set_fill_colour(4); r.fill_rect(10, 20, 300, 90); },
       PointerLook{}},
      {"pointer shown", [](platform::Raster&) {}, PointerLook{true, 100, 80}},
      {"pointer moved over the bar's edge", [](platform::Raster&) {}, PointerLook{true, 295, 85}},
      {"pointer cut by the corner", [](platform::Raster&) {}, PointerLook{true, 635, 470}},
      {"drawn under the pointer", [](platform::Raster& r) { r.plot(636, 472, 14); },
       PointerLook{true, 635, 470}},
      {"pointer hidden", [](platform::Raster&) {}, PointerLook{}},
      {"palette", [](platform::Raster& r) { r.set_palette_entry(4, 1, 2, 3); }, PointerLook{}},
      {"nothing", [](platform::Raster&) {}, PointerLook{}},
      // A resume's progress covers the screen; the screen comes back whole.
      {"progress", [](platform::Raster&) {}, PointerLook{true, 100, 80}, {true, 0}},
      {"drawn under the progress", [](platform::Raster& r) { r.plot(200, 240, 14); },
       PointerLook{true, 100, 80}, {true, 0}},
      {"progress on", [](platform::Raster&) {}, PointerLook{}, {true, 640}},
      {"progress full", [](platform::Raster&) {}, PointerLook{}, {true, 1000}},
      {"progress gone", [](platform::Raster&) {}, PointerLook{true, 100, 80}},
      {"nothing after", [](platform::Raster&) {}, PointerLook{true, 100, 80}},
  };
  for (const Step& step : steps) {
    step.draw(screen);
    EXPECT_EQ(indexed.changed(screen, step.pointer, step.progress),
              argb.changed(screen, step.pointer, step.progress))
        << step.what;
    platform::Raster copy = screen;  // each takes the dirty rows for itself
    const PresentedRows want = argb.update(copy, step.pointer, step.progress);
    const PresentedRows got = indexed.update(screen, step.pointer, step.progress);
    EXPECT_EQ(got.whole, want.whole) << step.what;
    EXPECT_EQ(Bands(got), Bands(want)) << step.what;
    int wrong = 0;
    for (int i = 0; i < kScreenColumns * kScreenRows && wrong < 3; ++i) {
      if (colour(indices[i]) != argb.pixels()[i]) {
        ADD_FAILURE() << step.what << ": pixel (" << i % kScreenColumns << ", "
                      << i / kScreenColumns << ") is index " << int{indices[i]};
        ++wrong;
      }
    }
  }
  EXPECT_EQ(screen.pixel(636, 474), 0);  // the pointer never enters the screen
}

// A page shows its own pointer and takes R, G, B, A bytes: its picture is
// the window's without the pointer, byte for byte in that order, with the
// same bands as the window's for the screen alone, whatever the pointer does.
TEST(PagePresentationTest, TheWindowsPictureWithoutThePointerInRgbaBytes) {
  platform::Raster screen;
  platform::Presentation window;
  platform::Presentation page({false, platform::PixelLayout::kRgbaBytes});
  const PointerLook hidden;
  const Step steps[] = {
      {"first", [](platform::Raster&) {}, PointerLook{}},
      {"every colour", [](platform::Raster& r) {
         for (int c = 0; c < platform::kPaletteSize; ++c) {
           r.set_fill_colour(c);
           r.fill_rect(c * 37 + 1, 3 + c, c * 37 + 40, 300 - c);  // odd edges, overlaps
         }
       }, PointerLook{}},
      {"pointer shown", [](platform::Raster&) {}, PointerLook{true, 100, 80}},
      {"drawn under the pointer", [](platform::Raster& r) { r.plot(101, 83, 14); },
       PointerLook{true, 300, 90}},
      {"palette", [](platform::Raster& r) { r.set_palette_entry(4, 10, 20, 30); },
       PointerLook{true, 300, 90}},
      {"progress", [](platform::Raster&) {}, PointerLook{}, {true, 500}},
      {"progress gone", [](platform::Raster& r) { r.plot(7, 400, 9); }, PointerLook{}},
  };
  for (const Step& step : steps) {
    step.draw(screen);
    EXPECT_EQ(page.changed(screen, step.pointer, step.progress),
              window.changed(screen, hidden, step.progress))
        << step.what;
    platform::Raster copy = screen;  // each takes the dirty rows for itself
    const PresentedRows want = window.update(copy, hidden, step.progress);
    const PresentedRows got = page.update(screen, step.pointer, step.progress);
    EXPECT_EQ(got.whole, want.whole) << step.what;
    ASSERT_EQ(got.count, want.count) << step.what;
    for (int b = 0; b < got.count; ++b) {
      EXPECT_EQ(got.bands[b].first, want.bands[b].first) << step.what;
      EXPECT_EQ(got.bands[b].last, want.bands[b].last) << step.what;
      EXPECT_EQ(got.bands[b].first_column, want.bands[b].first_column) << step.what;
      EXPECT_EQ(got.bands[b].last_column, want.bands[b].last_column) << step.what;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(page.pixels());
    int wrong = 0;
    for (int i = 0; i < kScreenColumns * kScreenRows && wrong < 3; ++i) {
      const uint32_t p = window.pixels()[i];
      const uint8_t rgba[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
      if (std::memcmp(bytes + 4 * i, rgba, 4) != 0) {
        ADD_FAILURE() << step.what << ": pixel (" << i % kScreenColumns << ", "
                      << i / kScreenColumns << ")";
        ++wrong;
      }
    }
  }
  EXPECT_FALSE(page.changed(screen, PointerLook{true, 5, 5}));  // its pointer is not drawn
}

// Both converters give the canvas's bytes for every index in every place
// of a run (the shuffles' 16 at a time, the pairs', the single tail).
TEST(PagePresentationTest, BothConvertersGiveRgbaBytes) {
  platform::Rgb palette[platform::kPaletteSize];
  for (int c = 0; c < platform::kPaletteSize; ++c) {
    palette[c] = {static_cast<uint8_t>(c * 16 + 1), static_cast<uint8_t>(255 - c),
                  static_cast<uint8_t>(c * 7 + 100)};
  }
  platform::FrameColours colours;
  platform::make_frame_colours(palette, &colours, platform::PixelLayout::kRgbaBytes);
  std::vector<uint8_t> indices(kScreenColumns * kScreenRows);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 + i / 640);
  for (const auto converter : {platform::FrameConverter::kBest, platform::FrameConverter::kPortable}) {
    std::vector<uint32_t> out(indices.size(), 0);
    platform::convert_area(indices.data(), colours, out.data(), 0, 3, 5, 602, converter);
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
    for (int row = 0; row <= 3; ++row) {
      for (int column = 5; column <= 602; ++column) {
        const size_t i = static_cast<size_t>(row) * kScreenColumns + column;
        const platform::Rgb& c = palette[indices[i] & 15];
        const uint8_t want[4] = {c.r, c.g, c.b, 0xFF};
        ASSERT_EQ(std::memcmp(bytes + 4 * i, want, 4), 0) << column << ", " << row;
      }
    }
    EXPECT_EQ(out[4], 0u);  // outside the area
  }
}

// Only a band's columns are written, however they meet the scale and the
// output's edges; widening gives each pixel scale times at every count.
TEST(ScaledOutput, OnlyTheBandsColumnsAreWritten) {
  const std::vector<uint32_t> picture = Picture();
  struct Case {
    int width, height, first_column, last_column;
  } cases[] = {
      {1920, 1440, 3, 3},   {1920, 1440, 101, 217}, {2000, 1500, 0, 5},
      {2000, 1500, 630, 639}, {600, 470, 0, 30},    {600, 470, 625, 639},
      {3200, 2400, 7, 12},
  };
  for (const Case& c : cases) {
    const platform::PictureFit fit = platform::fit_picture(c.width, c.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, kUntouched);
    platform::OutputSurface out{reinterpret_cast<uint8_t*>(pixels.data()), c.width,
                                c.height, c.width * 4, 4};
    PresentedRows rows;
    rows.count = 1;
    rows.bands[0] = {100, 130, c.first_column, c.last_column};
    platform::OutputRect rects[PresentedRows::kMaxBands];
    platform::ScaledOutput scaler;
    scaler.write(picture.data(), rows, fit, out, rects);
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 3; ++y) {
      for (int x = 0; x < c.width && wrong < 3; ++x) {
        const int column = (x - fit.x) / fit.scale, row = (y - fit.y) / fit.scale;
        const bool in = x >= fit.x && y >= fit.y && row >= 100 && row <= 130 &&
                        column >= c.first_column && column <= c.last_column;
        const uint32_t want = in ? picture[row * kScreenColumns + column] : kUntouched;
        if (pixels[static_cast<size_t>(y) * c.width + x] != want) {
          ADD_FAILURE() << c.width << " columns " << c.first_column << ".." << c.last_column
                        << ": (" << x << ", " << y << ")";
          ++wrong;
        }
      }
    }
  }
  for (int scale = 1; scale <= 5; ++scale) {
    for (int count = 0; count <= 9; ++count) {
      std::vector<uint32_t> wide(static_cast<size_t>(count) * scale + 1, kUntouched);
      platform::widen_pixels(picture.data() + 5, count, scale, wide.data());
      for (int i = 0; i < count * scale; ++i) {
        ASSERT_EQ(wide[i], picture[5 + i / scale]) << scale << " " << count << " " << i;
      }
      EXPECT_EQ(wide.back(), kUntouched) << scale << " " << count;
    }
  }
}

}  // namespace
