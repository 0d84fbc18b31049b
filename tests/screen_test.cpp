// The y-up screen: flipping, viewports, the primitives' extents, formatted
// text limits and the rubber-band box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/screen.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"

namespace {

struct Box {
  int left = 10000, right = -1, bottom = 10000, top = -1;  // y-up
  int count = 0;
};

// Bounding box (y-up) and count of the pixels of colour c.
Box Extent(uint8_t c) {
  Box b;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int x = 0; x < platform::kScreenColumns; ++x) {
      if (platform::gfx().pixel(x, row) != c) continue;
      const int y = SCREEN_HEIGHT - row;
      ++b.count;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.bottom = std::min(b.bottom, y);
      b.top = std::max(b.top, y);
    }
  }
  return b;
}

using ScreenTest = DesktopTest;

TEST_F(ScreenTest, OpenSetsFlipHeightAndCream) {
  EXPECT_EQ(ViewportHeight, 480);
  const platform::Rgb cream = platform::gfx().palette()[3];
  EXPECT_EQ(cream, (platform::Rgb{240, 240, 230}));
  ScreenReset();
  EXPECT_EQ(ViewportHeight, 0);
}

TEST_F(ScreenTest, DesktopAndFullScreenBar) {
  ScreenPaintDesktop();
  EXPECT_EQ(Extent(1).count, 640 * 480);
  DrawBar(0, 0, 640, 480, 5);
  EXPECT_EQ(Extent(5).count, 640 * 480);
}

TEST_F(ScreenTest, YFlipsOntoDisplayRows) {
  DrawLine(10, 480, 10, 480, 9);
  DrawLine(20, 1, 20, 1, 9);
  const Screen before = CurrentScreen();
  DrawLine(30, 0, 30, 0, 9);  // one row below the screen
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, TestLabel("screen")));
  EXPECT_EQ(platform::gfx().pixel(10, 0), 9);
  EXPECT_EQ(platform::gfx().pixel(20, 479), 9);
}

TEST_F(ScreenTest, ViewportBarCoversExactlyTheViewport) {
  ScreenSetViewport(100, 60, 40, 20);
  EXPECT_EQ(ViewportHeight, 20);
  DrawBar(-10, -10, 100, 100, 12);  // clipped to the viewport
  Box b = Extent(12);
  EXPECT_EQ(b.count, 41 * 21);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.right, 140);
  EXPECT_EQ(b.bottom, 60);
  EXPECT_EQ(b.top, 80);

  DrawBar(0, 0, 40, 20, 13);  // local (0, 0) is the viewport's bottom-left
  b = Extent(13);
  EXPECT_EQ(b.count, 41 * 21);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.bottom, 60);
  ScreenFullViewport();
  EXPECT_EQ(ViewportHeight, 480);
}

TEST_F(ScreenTest, FrameAndBarShareTheirOuterBoundary) {
  DrawBar(50, 100, 30, 20, 2);
  const Box bar = Extent(2);
  DrawFrame(50, 100, 30, 20, 4);
  const Box frame = Extent(4);
  EXPECT_EQ(frame.left, bar.left);
  EXPECT_EQ(frame.right, bar.right);
  EXPECT_EQ(frame.bottom, bar.bottom);
  EXPECT_EQ(frame.top, bar.top);
  EXPECT_EQ(frame.count, 2 * 31 + 2 * 19);
}

TEST_F(ScreenTest, TextAt478OccupiesDisplayRowsTwoToNine) {
  DrawText(0, 478, 4, "Veltrin 0123456789 #%&");
  const Box b = Extent(4);
  ASSERT_GT(b.count, 0);
  EXPECT_LE(SCREEN_HEIGHT - b.top, 9);      // within rows 2 .. 9
  EXPECT_GE(SCREEN_HEIGHT - b.top, 2);
  EXPECT_GE(SCREEN_HEIGHT - b.bottom, 2);
  EXPECT_LE(SCREEN_HEIGHT - b.bottom, 9);
  EXPECT_LE(b.right, 8 * 22 - 1);
}

#define T10 "ABCDEFGHIJ"
#define T50 T10 T10 T10 T10 T10
#define T250 T50 T50 T50 T50 T50

TEST_F(ScreenTest, FormattedTextLimits) {
  static_assert(sizeof(T250 "12345") - 1 == 255);
  DrawTextF(0, 300, 14, T250 "12345");
  EXPECT_GT(Extent(14).count, 0);

  DrawBar(0, 0, 640, 480, 1);
  DrawTextF(0, 300, 14, T250 "123456");  // a 256-character format
  EXPECT_EQ(Extent(14).count, 0);

  // A long result is cut to 255 characters: the same as drawing them.
  const std::string long_text(300, 'W');
  DrawBar(0, 0, 640, 480, 1);
  DrawTextF(0, 300, 14, "%s", long_text.c_str());
  const Screen formatted = CurrentScreen();
  DrawBar(0, 0, 640, 480, 1);
  DrawText(0, 300, 14, long_text.substr(0, 255).c_str());
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), formatted, TestLabel("screen")));
}

TEST_F(ScreenTest, DragBoxTwiceRestoresAndLeavesSolidCopyLines) {
  ScreenPaintDesktop();
  DrawBar(100, 100, 60, 60, 6);
  const Screen before = CurrentScreen();
  DrawDragBox(90, 90, 200, 150, 2);
  const std::vector<uint8_t> shown = CurrentScreen().pixels;
  // The box lies only on its outline, and it is dotted.
  int changed = 0;
  for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != before.pixels[i];
  EXPECT_LT(changed, 2 * (111 + 61));
  EXPECT_GT(changed, (111 + 61) / 2);
  DrawDragBox(90, 90, 200, 150, 2);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, TestLabel("screen")));

  DrawLine(0, 300, 639, 300, 6);  // solid again, and copy, not XOR
  for (int x = 0; x < 640; ++x) ASSERT_EQ(PixelAt(x, 300), 6) << x;
}

TEST_F(ScreenTest, DiscIsRoundAndCentred) {
  DrawDisc(300, 200, 10, 15);
  const Box b = Extent(15);
  EXPECT_EQ(b.left, 290);
  EXPECT_EQ(b.right, 310);
  EXPECT_EQ(b.bottom, 190);
  EXPECT_EQ(b.top, 210);
  EXPECT_EQ(PixelAt(300, 200), 15);
  EXPECT_NE(PixelAt(290, 190), 15);  // corners of the box stay clear
}

}  // namespace
