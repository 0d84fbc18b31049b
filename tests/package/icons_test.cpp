// The application icons show the window's back and close icons as the
// title bar draws them: every icon, the scalable one and each size, is
// compared cell by cell with the glyph table over the title bar's brown.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "res/resources.h"

namespace {

// The icons' art is a grid of 128 x 128 cells, one to a screen pixel of the
// window drawn in it; the window's top-left corner is at (8, 14), and its
// title bar holds the back icon's 16-cell square at its left end and the
// close icon's beside it.
constexpr int kGrid = 128;
constexpr int kWindowX = 8, kWindowY = 14;
struct GlyphCell {
  const char* what;
  int glyph;
  int x;  // the cell's left column in the grid
};
constexpr GlyphCell kCells[] = {{"back", 1, kWindowX}, {"close", 2, kWindowX + 16}};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Palette(int index) {
  const platform::Rgb& c = platform::kDefaultPalette[index];
  return {double(c.r), double(c.g), double(c.b)};
}

// What the title bar shows at (column, row) of a glyph's cell, inside its
// frame (columns 1 to 15, rows 1 to 14): the glyph in black on brown, the
// glyph's 8 x 8 placed 4 cells in from the cell's corner.
Rgb Expected(int glyph, int column, int row) {
  const int gx = column - 4, gy = row - 4;
  const bool set = gx >= 0 && gx < 8 && gy >= 0 && gy < 8 &&
                   (GlyphTable[glyph - 1][gy] & (0x80 >> gx)) != 0;
  return Palette(set ? 0 : 6);
}

struct Picture {
  int size = 0;
  std::vector<uint8_t> rgba;
  Rgb at(int x, int y) const {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * size + x) * 4;
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  int alpha(int x, int y) const {
    return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3];
  }
};

bool ReadRgbaPng(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGBA;
  if (image.width != image.height) {
    png_image_free(&image);
    return false;
  }
  picture->size = static_cast<int>(image.width);
  picture->rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgba.data(), 0,
                               nullptr) != 0;
}

std::string Icon(const std::string& folder, const char* extension) {
  return std::string(VELTRIN_ICONS_DIR) + "/" + folder + "/apps/" +
         VELTRIN_APP_ID + extension;
}

// At 128 pixels and above each grid cell is whole pixels of its own colour.
TEST(ApplicationIcons, LargeSizesShowTheGlyphsCellForCell) {
  for (int size : {128, 256}) {
    SCOPED_TRACE(size);
    Picture icon;
    ASSERT_TRUE(ReadRgbaPng(Icon(std::to_string(size) + "x" + std::to_string(size), ".png"), &icon));
    ASSERT_EQ(icon.size, size);
    const int scale = size / kGrid;
    for (const GlyphCell& cell : kCells) {
      for (int row = 1; row <= 14; ++row) {
        for (int column = 1; column <= 15; ++column) {
          const Rgb want = Expected(cell.glyph, column, row);
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int x = (cell.x + column) * scale + dx;
              const int y = (kWindowY + row) * scale + dy;
              const Rgb got = icon.at(x, y);
              ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b &&
                          icon.alpha(x, y) == 255)
                  << cell.what << " icon, cell " << column << "," << row;
            }
          }
        }
      }
    }
  }
}

// Below 128 pixels an icon pixel averages the cells it covers: each pixel
// lying wholly inside a glyph cell's frame is the glyph table's cells
// averaged by area, within what sampling the area can miss.
TEST(ApplicationIcons, SmallSizesAverageTheGlyphsCells) {
  // Samples land on whole cells, so a cell's share may be off by part of
  // one sample's worth; a stray row of cells moves a pixel further.
  constexpr double kSampling = 16;
  for (int size : {16, 22, 24, 32, 48, 64}) {
    SCOPED_TRACE(size);
    Picture icon;
    ASSERT_TRUE(ReadRgbaPng(Icon(std::to_string(size) + "x" + std::to_string(size), ".png"), &icon));
    ASSERT_EQ(icon.size, size);
    const double per_pixel = double(kGrid) / size;
    int compared = 0;
    double worst = 0;
    std::string where;
    for (const GlyphCell& cell : kCells) {
      const double left = cell.x + 1, right = cell.x + 16;  // columns 1 to 15
      const double top = kWindowY + 1, bottom = kWindowY + 15;  // rows 1 to 14
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const double x0 = x * per_pixel, x1 = x0 + per_pixel;
          const double y0 = y * per_pixel, y1 = y0 + per_pixel;
          if (x0 < left || x1 > right || y0 < top || y1 > bottom) continue;
          Rgb want;
          for (int gy = int(y0); gy < int(std::ceil(y1)); ++gy) {
            for (int gx = int(x0); gx < int(std::ceil(x1)); ++gx) {
              const double w = (std::min(x1, gx + 1.0) - std::max(x0, double(gx))) *
                               (std::min(y1, gy + 1.0) - std::max(y0, double(gy))) /
                               (per_pixel * per_pixel);
              const Rgb c = Expected(cell.glyph, gx - cell.x, gy - kWindowY);
              want.r += w * c.r;
              want.g += w * c.g;
              want.b += w * c.b;
            }
          }
          const Rgb got = icon.at(x, y);
          const double off = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g),
                                       std::abs(got.b - want.b)});
          if (off > worst) {
            worst = off;
            where = std::string(cell.what) + " icon, pixel " + std::to_string(x) + "," +
                    std::to_string(y);
          }
          ++compared;
        }
      }
    }
    std::printf("%dx%d: %d pixels, at most %.1f levels off (%s)\n", size, size, compared,
                worst, where.c_str());
    EXPECT_LE(worst, kSampling) << where;
    EXPECT_GT(compared, 0);
  }
}

// The scalable icon: one rectangle per run of equal cells in a row.
TEST(ApplicationIcons, ScalableIconShowsTheGlyphsCellForCell) {
  std::ifstream text(Icon("scalable", ".svg"));
  ASSERT_TRUE(text);
  std::vector<Rgb> cells(kGrid * kGrid, Rgb{-1, -1, -1});
  for (std::string line; std::getline(text, line);) {
    int x = 0, y = 0, w = 0;
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(line.c_str(), "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%2x%2x%2x\"/>",
                    &x, &y, &w, &r, &g, &b) != 6) {
      continue;
    }
    ASSERT_TRUE(x >= 0 && y >= 0 && y < kGrid && w > 0 && x + w <= kGrid) << line;
    for (int i = x; i < x + w; ++i) cells[y * kGrid + i] = Rgb{double(r), double(g), double(b)};
  }
  for (const GlyphCell& cell : kCells) {
    for (int row = 1; row <= 14; ++row) {
      for (int column = 1; column <= 15; ++column) {
        const Rgb want = Expected(cell.glyph, column, row);
        const Rgb got = cells[(kWindowY + row) * kGrid + cell.x + column];
        ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
            << cell.what << " icon, cell " << column << "," << row;
      }
    }
  }
}

}  // namespace
