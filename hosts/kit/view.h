// Where the 640 x 480 picture sits in the window and what the mouse points
// at: whole-number scaling, centred, and the pointer drawn over the picture.
#pragma once

#include <cstdint>

namespace platform {

// The picture's place in the window's output, in output pixels.
struct PictureFit {
  int scale = 1;
  int x = 0;
  int y = 0;
};

// The largest whole factor (at least 1) at which 640 x 480 fits w x h.
int whole_scale(int w, int h);
// The picture at whole_scale, centred in an output of w x h.
PictureFit fit_picture(int w, int h);

// The device position (column, row from the top) under a window point,
// held at the nearest edge of the screen when the point is off the picture.
// The window may measure its points differently from its output pixels
// (high-density displays), hence both sizes.
struct DevicePoint {
  int16_t column;
  int16_t row;
};
DevicePoint device_point(const PictureFit& fit, int window_w, int window_h,
                         int output_w, int output_h, int x, int y);

// The pointer's picture: its size and hot spot at the top-left corner.
inline constexpr int kPointerWidth = 12;
inline constexpr int kPointerHeight = 19;

// Draws the pointer with its hot spot at (column, row) over a frame of
// 640 x 480 ARGB pixels, clipped to the frame.
void draw_pointer(uint32_t* frame, int column, int row);

// The same over a picture of colour indices (640 x 480, top row first),
// the outline and the fill in the given indices.
void draw_pointer_indices(uint8_t* picture, int column, int row,
                          uint8_t outline, uint8_t fill);

// One cell of the pointer's picture (0 <= dx < kPointerWidth, 0 <= dy <
// kPointerHeight), for pictures in other forms than a frame.
enum class PointerCell : uint8_t { kClear, kOutline, kFill };
PointerCell pointer_cell(int dx, int dy);

}  // namespace platform
