// The window's size choices: scale steps, the title, and which displays are
// too small for the window with its frame.
#include <gtest/gtest.h>

#include "hosts/kit/window_size.h"

namespace {

TEST(WindowSize, StepsStayWithinOneAndTheLargest) {
  EXPECT_EQ(platform::stepped_scale(2, +1, 3), 3);
  EXPECT_EQ(platform::stepped_scale(3, +1, 3), 3);
  EXPECT_EQ(platform::stepped_scale(2, -1, 3), 1);
  EXPECT_EQ(platform::stepped_scale(1, -1, 3), 1);
  EXPECT_EQ(platform::stepped_scale(1, +1, 1), 1);
  // A scale above what now fits (the display changed) steps into range.
  EXPECT_EQ(platform::stepped_scale(5, +1, 2), 2);
  EXPECT_EQ(platform::stepped_scale(5, -1, 2), 2);
  EXPECT_EQ(platform::stepped_scale(1, +1, 0), 1);
}

TEST(WindowSize, TitleShowsAScaleOtherThanTheLargest) {
  EXPECT_EQ(platform::window_title(2, 2), "Veltrin");
  EXPECT_EQ(platform::window_title(1, 2), "Veltrin (1x)");
  EXPECT_EQ(platform::window_title(3, 2), "Veltrin (3x)");
}

TEST(WindowSize, TooSmallDisplays) {
  struct Case {
    int w, h;
    bool known;
    int bw, bh;
    bool too_small;
  };
  const Case cases[] = {
      {640, 480, false, 0, 0, true},     {800, 480, false, 0, 0, true},
      {800, 600, false, 0, 0, false},    {1280, 1024, false, 0, 0, false},
      {640, 480, true, 0, 0, false},     {800, 480, true, 2, 30, true},
      {800, 520, true, 2, 30, false},    {800, 509, true, 2, 30, true},
      {641, 600, true, 2, 30, true},     {1024, 768, true, 10, 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::too_small_for_window(c.w, c.h, c.known, c.bw, c.bh), c.too_small)
        << c.w << "x" << c.h << " frame " << c.known << " " << c.bw << "x" << c.bh;
  }
  EXPECT_EQ(platform::too_small_message(800, 480),
            "veltrin: the display (800 x 480) cannot hold the 640 x 480 window "
            "with its frame; starting in full screen");
}

}  // namespace
