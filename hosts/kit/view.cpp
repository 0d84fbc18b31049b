// Picture placement, window-to-device mapping and the pointer's picture.
#include "hosts/kit/view.h"

#include <algorithm>

#include "platform/raster.h"

namespace platform {
namespace {

// The arrow: X outline, . fill, space clear.
constexpr const char* kArrow[kPointerHeight] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.........X ",
    "X......XXXXX",
    "X...X..X    ",
    "X..XX..X    ",
    "X.X  X..X   ",
    "XX   X..X   ",
    "X     X..X  ",
    "      X..X  ",
    "       XX   ",
};

constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kFill = 0xFFFFFFFFu;

// Division rounding toward negative infinity, so points left of or above
// the picture land off it rather than on its first column or row.
int floor_div(int a, int b) {
  int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The arrow over a 640 x 480 picture of any pixel type, clipped to it.
template <typename Pixel>
void paint_arrow(Pixel* picture, int column, int row, Pixel outline, Pixel fill) {
  for (int dy = 0; dy < kPointerHeight; ++dy) {
    int y = row + dy;
    if (y < 0 || y >= kScreenRows) continue;
    for (int dx = 0; dx < kPointerWidth; ++dx) {
      int x = column + dx;
      if (x < 0 || x >= kScreenColumns) continue;
      char c = kArrow[dy][dx];
      if (c == ' ') continue;
      picture[y * kScreenColumns + x] = c == 'X' ? outline : fill;
    }
  }
}

}  // namespace

int whole_scale(int w, int h) {
  return std::max(1, std::min(w / kScreenColumns, h / kScreenRows));
}

PictureFit fit_picture(int w, int h) {
  PictureFit fit;
  fit.scale = whole_scale(w, h);
  fit.x = (w - kScreenColumns * fit.scale) / 2;
  fit.y = (h - kScreenRows * fit.scale) / 2;
  return fit;
}

DevicePoint device_point(const PictureFit& fit, int window_w, int window_h,
                         int output_w, int output_h, int x, int y) {
  // Window points to output pixels (the same on most displays).
  int64_t ox = window_w > 0 ? int64_t{x} * output_w / window_w : x;
  int64_t oy = window_h > 0 ? int64_t{y} * output_h / window_h : y;
  int column = floor_div(static_cast<int>(ox) - fit.x, fit.scale);
  int row = floor_div(static_cast<int>(oy) - fit.y, fit.scale);
  return {static_cast<int16_t>(std::clamp(column, 0, kScreenColumns - 1)),
          static_cast<int16_t>(std::clamp(row, 0, kScreenRows - 1))};
}

void draw_pointer(uint32_t* frame, int column, int row) {
  paint_arrow(frame, column, row, kOutline, kFill);
}

void draw_pointer_indices(uint8_t* picture, int column, int row,
                          uint8_t outline, uint8_t fill) {
  paint_arrow(picture, column, row, outline, fill);
}

PointerCell pointer_cell(int dx, int dy) {
  const char c = kArrow[dy][dx];
  return c == 'X' ? PointerCell::kOutline
         : c == '.' ? PointerCell::kFill
                    : PointerCell::kClear;
}

}  // namespace platform
