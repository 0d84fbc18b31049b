// The constant pictures and glyphs: sizes, shades and order of the images,
// the glyph bytes, the calculator face's geometry, and a sheet of every
// image at icon-bar height written out for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hosts/kit/png.h"
#include "platform/raster.h"
#include "res/resources.h"

namespace {

constexpr int kTransparent = 7;

int Width(const Image* image) { return image[0]; }
int Height(const Image* image) { return image[1]; }
// Row 0 is the bottom row, as stored.
int Value(const Image* image, int col, int row) {
  return image[2 + row * Width(image) + col];
}

struct ImageCase {
  const char* name;
  const Image* image;
  int width;
  int height;
  std::set<int> values;
};

const std::vector<ImageCase>& ImageCases() {
  static const std::vector<ImageCase> cases = {
      {"Folder", FolderImage, 32, 18, {0, 3, kTransparent}},
      {"Document", DocumentImage, 32, 18, {0, 1, 3, kTransparent}},
      {"Warning", WarningImage, 72, 36, {0, 3}},
      {"CalculatorIcon", CalculatorIcon, 22, 18, {0, 2, 3}},
      {"DiaryIcon", DiaryIcon, 32, 18, {0, 3}},
      {"NotepadIcon", NotepadIcon, 32, 18, {0, 3}},
      {"ClockIcon", ClockIcon, 33, 17, {0, 2, kTransparent}},
      {"FilerIcon", FilerIcon, 32, 18, {0, 1, 2, 3, kTransparent}},
      {"ExitIcon", ExitIcon, 32, 18, {0, 3}},
      {"CalculatorFace", CalculatorFace, 112, 190, {0, 3}},
  };
  return cases;
}

TEST(ResourcesTest, ImagesHaveTheirSizesAndShadesInResourceOrder) {
  const auto& cases = ImageCases();
  ASSERT_EQ(cases.size(), static_cast<size_t>(RESOURCE_IMAGE_COUNT));
  for (size_t i = 0; i < cases.size(); ++i) {
    const ImageCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResourceImages[i], c.image);
    EXPECT_EQ(Width(c.image), c.width);
    EXPECT_EQ(Height(c.image), c.height);
    std::set<int> used;
    for (int k = 0; k < c.width * c.height; ++k) used.insert(c.image[2 + k]);
    EXPECT_EQ(used, c.values);
  }
}

// A transparent pixel inside an outline would let the bar show through a
// hole: every transparent pixel must reach the image's edge through other
// transparent pixels.
TEST(ResourcesTest, TransparencyLiesOnlyOutsideTheOutlines) {
  for (const ImageCase& c : ImageCases()) {
    if (!c.values.contains(kTransparent)) continue;
    SCOPED_TRACE(c.name);
    const int w = c.width, h = c.height;
    std::vector<bool> reached(static_cast<size_t>(w * h), false);
    std::vector<int> todo;
    auto visit = [&](int col, int row) {
      if (col < 0 || col >= w || row < 0 || row >= h) return;
      const size_t k = static_cast<size_t>(row * w + col);
      if (reached[k] || Value(c.image, col, row) != kTransparent) return;
      reached[k] = true;
      todo.push_back(row * w + col);
    };
    for (int col = 0; col < w; ++col) visit(col, 0), visit(col, h - 1);
    for (int row = 0; row < h; ++row) visit(0, row), visit(w - 1, row);
    while (!todo.empty()) {
      const int k = todo.back();
      todo.pop_back();
      visit(k % w - 1, k / w), visit(k % w + 1, k / w);
      visit(k % w, k / w - 1), visit(k % w, k / w + 1);
    }
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        if (Value(c.image, col, row) == kTransparent) {
          EXPECT_TRUE(reached[static_cast<size_t>(row * w + col)])
              << "enclosed transparent pixel at column " << col << ", row "
              << row;
        }
      }
    }
  }
}

TEST(ResourcesTest, GlyphTableHoldsTheIconBytes) {
  const uint8_t expected[GLYPH_COUNT][8] = {
      {0xFC, 0xFC, 0xFF, 0xE1, 0xE1, 0x21, 0x3F, 0x00},
      {0x66, 0x99, 0x81, 0x42, 0x81, 0x99, 0x66, 0x00},
      {0xF0, 0x90, 0xF0, 0x1F, 0x1F, 0x1F, 0x1F, 0x00},
      {0xE0, 0xE0, 0xE0, 0x1F, 0x11, 0x11, 0x1F, 0x00},
      {0xFE, 0x92, 0x92, 0xF2, 0x82, 0x82, 0xFE, 0x00},
      {0x18, 0x28, 0x4F, 0x81, 0x4F, 0x28, 0x18, 0x00},
      {0x18, 0x14, 0xF2, 0x81, 0xF2, 0x14, 0x18, 0x00},
      {0x18, 0x24, 0x42, 0xE7, 0x24, 0x24, 0x3C, 0x00},
      {0x3C, 0x24, 0x24, 0xE7, 0x42, 0x24, 0x18, 0x00},
  };
  for (int g = 0; g < GLYPH_COUNT; ++g) {
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(GlyphTable[g][b], expected[g][b])
          << "glyph " << g + 1 << " byte " << b;
    }
  }
}

// The face's white boxes (white area, image coordinates, row 0 at the
// bottom) and whether the box carries a legend.
struct FaceBox {
  int left, right, bottom, top;
  bool legend;
};

std::vector<FaceBox> FaceBoxes() {
  std::vector<FaceBox> boxes = {{8, 103, 158, 183, false},
                                {86, 103, 128, 149, true}};
  for (int bottom : {98, 68, 38, 8}) {
    for (int left : {8, 34, 60, 86}) {
      boxes.push_back({left, left + 17, bottom, bottom + 21, true});
    }
  }
  return boxes;
}

bool InBox(const FaceBox& b, int col, int row, int grow) {
  return col >= b.left - grow && col <= b.right + grow &&
         row >= b.bottom - grow && row <= b.top + grow;
}

TEST(ResourcesTest, CalculatorFaceFollowsItsBoxTable) {
  const Image* face = CalculatorFace;
  ASSERT_EQ(Width(face), 112);
  ASSERT_EQ(Height(face), 190);
  const std::vector<FaceBox> boxes = FaceBoxes();
  ASSERT_EQ(boxes.size(), 18u);
  // The checkerboard's phase is free: background pixel (2, 2), whose
  // column + row / 2 is odd, fixes the parity of the black pixels.
  const int black_parity = Value(face, 2, 2) == 0 ? 1 : 0;
  for (int row = 0; row < 190; ++row) {
    for (int col = 0; col < 112; ++col) {
      const int v = Value(face, col, row);
      SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
      if (row % 2 == 1) {
        ASSERT_EQ(v, Value(face, col, row - 1)) << "rows not stored twice";
      }
      if (col < 2 || col > 109 || row < 2 || row > 187) {
        ASSERT_EQ(v, 0) << "border";
        continue;
      }
      const FaceBox* in = nullptr;
      const FaceBox* framed = nullptr;
      for (const FaceBox& b : boxes) {
        if (InBox(b, col, row, 0)) in = &b;
        if (InBox(b, col, row, 2)) framed = &b;
      }
      if (in != nullptr) {
        if (in->legend) {
          ASSERT_TRUE(v == 3 || v == 0) << "key face";
        } else {
          ASSERT_EQ(v, 3) << "display";
        }
      } else if (framed != nullptr) {
        ASSERT_EQ(v, 0) << "frame";
      } else {
        const int expected = (col + row / 2) % 2 == black_parity ? 0 : 3;
        ASSERT_EQ(v, expected) << "checkerboard";
      }
    }
  }
}

// Legend ink of each key face: present, in 2-pixel strokes, clear of the
// frame, centred across the key (and down it, but for the point, which sits
// on the digits' baseline), and different on every key.
TEST(ResourcesTest, CalculatorLegendsAreCentredStrokesOnEveryKey) {
  const Image* face = CalculatorFace;
  std::set<std::string> patterns;
  for (const FaceBox& b : FaceBoxes()) {
    if (!b.legend) continue;
    SCOPED_TRACE(testing::Message() << "key at " << b.left << ", " << b.bottom);
    int ink_left = 1000, ink_right = -1, ink_bottom = 1000, ink_top = -1;
    std::string pattern;
    for (int row = b.bottom; row <= b.top; ++row) {
      int run = 0;
      for (int col = b.left; col <= b.right + 1; ++col) {
        const bool ink = col <= b.right && Value(face, col, row) == 0;
        pattern += ink ? '#' : '.';
        if (ink) {
          ++run;
          ink_left = std::min(ink_left, col);
          ink_right = std::max(ink_right, col);
          ink_bottom = std::min(ink_bottom, row);
          ink_top = std::max(ink_top, row);
        } else {
          EXPECT_EQ(run % 2, 0) << "stroke of odd width in row " << row;
          run = 0;
        }
      }
    }
    ASSERT_GE(ink_right, 0) << "no legend";
    EXPECT_GE(ink_left - b.left, 2);
    EXPECT_GE(ink_bottom - b.bottom, 2);
    EXPECT_EQ(ink_left - b.left, b.right - ink_right);
    const bool point = b.left == 34 && b.bottom == 8;
    if (!point) {
      EXPECT_EQ(ink_bottom - b.bottom, b.top - ink_top);
    }
    EXPECT_TRUE(patterns.insert(pattern).second) << "legend repeated";
  }
  EXPECT_EQ(patterns.size(), 17u);
}

// Every image as the desktop shows it, on the blue desktop with transparent
// pixels in cream, written for a person to look at: the icons at double
// height as in the icon bar, the face (its rows already doubled) as the
// calculator window draws it.
int Scale(const ImageCase& c) { return c.image == CalculatorFace ? 1 : 2; }

TEST(ResourcesTest, WritesEveryImageForReview) {
  constexpr int kGap = 8;
  int sheet_width = kGap, sheet_height = 0;
  for (const ImageCase& c : ImageCases()) {
    sheet_width += c.width + kGap;
    sheet_height = std::max(sheet_height, Scale(c) * c.height + 2 * kGap);
  }
  // Palette entries 0 to 3 are the shades; 4 the desktop, 7 transparent.
  platform::Rgb palette[8] = {{0, 0, 0},       {85, 85, 85},
                              {170, 170, 170}, {255, 255, 255},
                              {0, 0, 170},     {0, 0, 170},
                              {0, 0, 170},     {240, 240, 230}};
  std::vector<uint8_t> sheet(static_cast<size_t>(sheet_width * sheet_height),
                             4);
  int left = kGap;
  for (const ImageCase& c : ImageCases()) {
    for (int row = 0; row < c.height; ++row) {
      for (int col = 0; col < c.width; ++col) {
        for (int again = 0; again < Scale(c); ++again) {
          const int y = kGap + Scale(c) * (c.height - 1 - row) + again;
          sheet[static_cast<size_t>(y * sheet_width + left + col)] =
              static_cast<uint8_t>(Value(c.image, col, row));
        }
      }
    }
    left += c.width + kGap;
  }
  const std::filesystem::path dir = VELTRIN_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "resources-sheet.png").string();
  std::string error;
  ASSERT_TRUE(platform::write_indexed_png(path, sheet.data(), sheet_width,
                                          sheet_height, palette, 8, &error))
      << error;
}

}  // namespace
