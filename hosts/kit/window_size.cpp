// Window size choices shared by the windowed hosts.
#include "hosts/kit/window_size.h"

#include <algorithm>

#include "platform/raster.h"

namespace platform {

int stepped_scale(int current, int step, int largest) {
  largest = std::max(largest, 1);
  return std::clamp(current + step, 1, largest);
}

std::string window_title(int scale, int largest) {
  if (scale == largest) return "Veltrin";
  return "Veltrin (" + std::to_string(scale) + "x)";
}

bool too_small_for_window(int usable_w, int usable_h, bool frame_known,
                          int border_w, int border_h) {
  if (!frame_known) return usable_w <= kScreenColumns || usable_h <= kScreenRows;
  return usable_w < kScreenColumns + border_w || usable_h < kScreenRows + border_h;
}

std::string too_small_message(int display_w, int display_h) {
  return "veltrin: the display (" + std::to_string(display_w) + " x " +
         std::to_string(display_h) +
         ") cannot hold the 640 x 480 window with its frame; starting in full screen";
}

std::string scale_reduced_message(int scale, int display_w, int display_h) {
  return "veltrin: the display (" + std::to_string(display_w) + " x " +
         std::to_string(display_h) + ") cannot hold the window at scale " +
         std::to_string(scale) + "; opening it at the largest scale that fits";
}

}  // namespace platform
