// Builds the application icon from the desktop's own pictures and colours:
// a window and the Calculator's icon-bar picture on the desktop's blue,
// with the icon bar along the bottom. The art is laid out on a grid of
// 64 x 64 cells and each icon size is sampled from it by area, so the small
// sizes are the big picture scaled down, not a crop.
// Usage: make_icons NAME OUTDIR  ->  OUTDIR/SIZExSIZE/apps/NAME.png, and
// OUTDIR/scalable/apps/NAME.svg.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "res/resources.h"

namespace {

constexpr int kGrid = 128;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

Rgba Colour(int index) {
  const platform::Rgb& c = platform::kDefaultPalette[index];
  return {c.r, c.g, c.b, 255};
}

// The desktop's cream (the icon bar), its palette entry 3 as reprogrammed.
constexpr Rgba kCream = {240, 240, 230, 255};

// The art, one colour per grid cell, top row first.
struct Art {
  Rgba cell[kGrid][kGrid] = {};

  void Fill(int x, int y, int w, int h, Rgba colour) {
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) {
        cell[row][column] = colour;
      }
    }
  }
};

// A picture value as the desktop draws it: 0 to 3 are colours 0, 8, 7, 15.
bool PictureColour(uint8_t value, Rgba* colour) {
  static constexpr int kShades[] = {0, 8, 7, 15};
  if (value > 3) return false;
  *colour = Colour(kShades[value]);
  return true;
}

// A glyph of the window icons as the title bar draws it: black, centred in
// its 16 x 16 cell whose top-left corner is (x, y).
void DrawGlyph(Art& art, int glyph, int x, int y) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((GlyphTable[glyph - 1][row] & (0x80 >> column)) != 0) {
        art.Fill(x + 4 + column, y + 4 + row, 1, 1, Colour(0));
      }
    }
  }
}

Art Compose() {
  Art art;
  art.Fill(0, 0, kGrid, kGrid, Colour(1));     // the desktop's blue
  // The icon bar: cream with a black edge.
  art.Fill(0, 100, kGrid, kGrid - 100, Colour(0));
  art.Fill(0, 101, kGrid, kGrid - 101, kCream);
  // A window as the desktop draws one, one grid cell to a screen pixel:
  // black frame, a 16-pixel title bar in the windows' brown with the back
  // and close icons in their cells, and a white work area.
  const int wx = 8, wy = 14, ww = 80, wh = 80;
  art.Fill(wx, wy, ww, wh, Colour(0));
  art.Fill(wx + 1, wy + 1, ww - 2, 14, Colour(6));
  art.Fill(wx + 1, wy + 16, ww - 2, wh - 17, Colour(15));
  art.Fill(wx + 16, wy, 1, 16, Colour(0));
  art.Fill(wx + 32, wy, 1, 16, Colour(0));
  DrawGlyph(art, 1, wx, wy);
  DrawGlyph(art, 2, wx + 16, wy);
  // The Calculator's icon in front, at double height as in the icon bar,
  // and twice that size.
  const Image* icon = CalculatorIcon;
  const int w = icon[0], h = icon[1];
  const int left = 76, top = 22;
  for (int row = 0; row < h; ++row) {          // row 0 is the bottom row
    for (int column = 0; column < w; ++column) {
      Rgba colour;
      if (!PictureColour(icon[2 + row * w + column], &colour)) continue;
      art.Fill(left + 2 * column, top + 4 * (h - 1 - row), 2, 4, colour);
    }
  }
  return art;
}

// Inside the rounded square the icon is cut to, at grid point (x, y).
bool InsideShape(double x, double y) {
  constexpr double kRadius = 18.0;
  const double cx = std::clamp(x, kRadius, kGrid - kRadius);
  const double cy = std::clamp(y, kRadius, kGrid - kRadius);
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= kRadius * kRadius;
}

// Each icon pixel averages a square of samples over its area of the grid,
// colours weighted by their coverage.
std::vector<Rgba> Render(const Art& art, int size) {
  const int samples = std::max(4, 2 * kGrid / size + 2);
  std::vector<Rgba> pixels(static_cast<size_t>(size) * size);
  const double cell = static_cast<double>(kGrid) / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double x = (px + (sx + 0.5) / samples) * cell;
          const double y = (py + (sy + 0.5) / samples) * cell;
          if (!InsideShape(x, y)) continue;
          const Rgba& c = art.cell[static_cast<int>(y)][static_cast<int>(x)];
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      }
      Rgba& out = pixels[static_cast<size_t>(py) * size + px];
      if (a > 0) {
        out.r = static_cast<uint8_t>(std::lround(r / a));
        out.g = static_cast<uint8_t>(std::lround(g / a));
        out.b = static_cast<uint8_t>(std::lround(b / a));
        out.a = static_cast<uint8_t>(
            std::lround(255.0 * a / (samples * samples)));
      }
    }
  }
  return pixels;
}

bool WritePng(const std::string& path, const std::vector<Rgba>& pixels,
              int size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  volatile bool ok = false;  // kept across libpng's longjmp
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size),
                 static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < size; ++row) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(
                             pixels.data() + static_cast<size_t>(row) * size));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
  return ok;
}

// The same art as vectors: one rectangle per run of equal cells in a row,
// cut to the rounded square.
bool WriteSvg(const std::string& path, const Art& art) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::fprintf(file,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" "
               "height=\"%d\" viewBox=\"0 0 %d %d\" "
               "shape-rendering=\"crispEdges\">\n"
               "<clipPath id=\"shape\"><rect width=\"%d\" height=\"%d\" "
               "rx=\"18\"/></clipPath>\n<g clip-path=\"url(#shape)\">\n",
               kGrid, kGrid, kGrid, kGrid, kGrid, kGrid);
  for (int row = 0; row < kGrid; ++row) {
    int start = 0;
    for (int column = 1; column <= kGrid; ++column) {
      const Rgba& a = art.cell[row][start];
      if (column < kGrid) {
        const Rgba& b = art.cell[row][column];
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      }
      std::fprintf(file,
                   "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" "
                   "fill=\"#%02x%02x%02x\"/>\n",
                   start, row, column - start, a.r, a.g, a.b);
      start = column;
    }
  }
  std::fprintf(file, "</g>\n</svg>\n");
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons NAME OUTDIR\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::filesystem::path out = argv[2];
  const Art art = Compose();
  std::error_code error;
  for (int size : kSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto dir = out / folder / "apps";
    std::filesystem::create_directories(dir, error);
    if (!WritePng((dir / (name + ".png")).string(), Render(art, size), size)) {
      return 1;
    }
  }
  const auto scalable = out / "scalable" / "apps";
  std::filesystem::create_directories(scalable, error);
  return WriteSvg((scalable / (name + ".svg")).string(), art) ? 0 : 1;
}
