// The window's size choices every windowed host makes alike: the scale
// steps of the size keys, the title that shows a scale other than the
// largest, and whether a display is too small for the window at all.
#pragma once

#include <string>

namespace platform {

// The scale one step bigger (step +1) or smaller (-1) than current, within
// 1 ... largest (the largest whole scale the display holds).
int stepped_scale(int current, int step, int largest);

// "Veltrin" at the largest scale that fits, else "Veltrin (Nx)".
std::string window_title(int scale, int largest);

// Whether the window at scale 1 with its frame (the window manager's
// decorations, border_w and border_h in all) overflows the usable area of
// the display, so the desktop has to start in full screen to show its icon
// bar. Without a window manager's word on its frame (frame_known false) a
// display of 640 x 480 or less in either direction cannot hold one.
bool too_small_for_window(int usable_w, int usable_h, bool frame_known,
                          int border_w, int border_h);

// The line that says so.
std::string too_small_message(int display_w, int display_h);

// The line for a --scale larger than the display holds, which gives way to
// the largest that fits.
std::string scale_reduced_message(int scale, int display_w, int display_h);

}  // namespace platform
