// The Clock: where its hands end at given times, its digits, when it draws
// and when it does not, and its face kept in the window's saved image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "apps/clock.h"
#include "platform/memory.h"
#include "res/resources.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

class ClockTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ScreenPaintDesktop();
    ClockInit();
    ASSERT_NE(Clock(), nullptr);
  }
  static Window* Clock() { return TheClock.window; }

  void SetTime(int hour, int minute, int second) {
    backend().set_clock(
        {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
         static_cast<uint8_t>(second), 0},
        {2000, 1, 1});
  }
  static void IconClick(uint16_t buttons) {
    SharedEvent.type = EV_CLICK;
    SharedEvent.buttons = buttons;
    SharedEvent.window = ICON_BAR_WINDOW;
    SharedEvent.control = 0;
    DispatchEvent(ClockEvHandler, &SharedEvent);
  }
  static void Idle() {
    SharedEvent.type = EV_NULL;
    DispatchEvent(ClockEvHandler, &SharedEvent);
  }
  // The dial's centre on the screen: work area at (x + 1, y + 1), centre at
  // (w / 2, h / 2 + 10) in it.
  static int Cx() { return Clock()->x + 1 + Clock()->w / 2; }
  static int Cy() { return Clock()->y + 1 + Clock()->h / 2 + 10; }
  static uint8_t Dial(int dx, int dy) { return PixelAt(Cx() + dx, Cy() + dy); }

  // The digits' cells: work-area x 16 to 79, rows 17 to 24.
  static std::vector<uint8_t> Digits() {
    const int ox = Clock()->x + 1;
    const int oy = Clock()->y + 1;
    return AreaPixels(CurrentScreen(), Area{ox + 8, oy + 12, 80, 16});
  }
};

struct HandEnd {
  int hour, minute, second;
  int dx, dy;                // where the hand ends, from the centre
  uint8_t colour;            // 0 hour and minute hands, 8 the second hand
  int beyond_dx, beyond_dy;  // one step further out: still the dial
};

void PrintTo(const HandEnd& e, std::ostream* os) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d ends at (%d, %d)", e.hour,
                e.minute, e.second, e.dx, e.dy);
  *os << text;
}

std::string TimeName(const ::testing::TestParamInfo<HandEnd>& info) {
  char text[16];
  std::snprintf(text, sizeof text, "at%02d%02d%02d", info.param.hour,
                info.param.minute, info.param.second);
  return text;
}

class ClockHandTest : public ClockTest,
                      public ::testing::WithParamInterface<HandEnd> {};

TEST_P(ClockHandTest, HandEndsWhereTheAngleSays) {
  const HandEnd& e = GetParam();
  SetTime(e.hour, e.minute, e.second);
  IconClick(BUTTON_LEFT);
  ASSERT_NE(Clock()->flags & WF_OPEN, 0);
  EXPECT_EQ(Dial(e.dx, e.dy), e.colour);
  EXPECT_EQ(Dial(e.beyond_dx, e.beyond_dy), 15);
  if (::testing::Test::HasFailure()) SaveShot("hands");
}

// Other hands are kept away from the end point looked at: at 12:01:30 the
// hour angle is 360, as at 12:00:00, with the minute and second hands off
// the hour hand's end.
INSTANTIATE_TEST_SUITE_P(
    Times, ClockHandTest,
    ::testing::Values(HandEnd{0, 0, 0, 0, 42, 8, 0, 43},    // all up
                      HandEnd{12, 1, 30, 0, 31, 0, 0, 32},  // hour 360
                      HandEnd{0, 0, 7, 28, 31, 8, 29, 32},
                      HandEnd{0, 0, 30, 0, -41, 8, 0, -42},
                      HandEnd{0, 20, 0, 34, -19, 0, 35, -20},
                      HandEnd{13, 30, 0, 22, 22, 0, 23, 23}),
    TimeName);

TEST_F(ClockTest, AtMidnightTheHandsLieOnEachOther) {
  SetTime(0, 0, 0);
  IconClick(BUTTON_LEFT);
  // The second hand, drawn last, covers the others to its end.
  for (int dy = 0; dy <= 42; ++dy) EXPECT_EQ(Dial(0, dy), 8) << dy;
  EXPECT_EQ(Dial(0, 43), 15);
  EXPECT_EQ(Dial(1, 20), 15);
  EXPECT_EQ(Dial(-1, 20), 15);
}

TEST_F(ClockTest, FaceHasItsDialStripAndBackground) {
  SetTime(0, 0, 0);
  IconClick(BUTTON_LEFT);
  const int ox = Clock()->x + 1;
  const int oy = Clock()->y + 1;
  EXPECT_EQ(PixelAt(ox, oy), 8);
  EXPECT_EQ(PixelAt(ox + 97, oy + 131), 8);
  EXPECT_EQ(Dial(-44, 0), 15);
  EXPECT_EQ(Dial(-45, 0), 8);
  EXPECT_EQ(Dial(32, -32), 8);
  EXPECT_EQ(PixelAt(ox + 8, oy + 12), 15);
  EXPECT_EQ(PixelAt(ox + 88, oy + 28), 15);
  EXPECT_EQ(PixelAt(ox + 7, oy + 12), 8);
  EXPECT_EQ(PixelAt(ox + 88, oy + 29), 8);
  SaveShot("face");
}

TEST_F(ClockTest, DigitsReadTheTimeWithLeadingZeros) {
  SetTime(9, 5, 7);
  IconClick(BUTTON_LEFT);
  const std::vector<uint8_t> shown = Digits();
  // The same text in the font, on a plain strip in the same place.
  const int16_t ox = static_cast<int16_t>(Clock()->x + 1);
  const int16_t oy = static_cast<int16_t>(Clock()->y + 1);
  DrawBar(static_cast<int16_t>(ox + 8), static_cast<int16_t>(oy + 12), 80, 16,
          15);
  DrawText(static_cast<int16_t>(ox + 16), static_cast<int16_t>(oy + 24), 0,
           "09:05:07");
  EXPECT_EQ(Digits(), shown);
  // And a different time shows differently.
  SetTime(19, 5, 8);
  Idle();
  EXPECT_NE(Digits(), shown);
}

TEST_F(ClockTest, OnlyTheLeftButtonOpens) {
  IconClick(BUTTON_RIGHT);
  IconClick(BUTTON_MIDDLE);
  EXPECT_EQ(Clock()->flags & WF_OPEN, 0);
  IconClick(BUTTON_RIGHT | BUTTON_LEFT);
  EXPECT_NE(Clock()->flags & WF_OPEN, 0);
}

TEST_F(ClockTest, NothingIsDrawnWhileClosedOrWithinTheSameSecond) {
  SetTime(10, 0, 5);
  const Screen desktop = CurrentScreen();
  Idle();
  SetTime(10, 0, 6);
  Idle();
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), desktop, TestLabel("clock", "desktop")));

  IconClick(BUTTON_LEFT);
  // Paint over a hand: a redraw would put it back.
  const int16_t cx = static_cast<int16_t>(Cx());
  const int16_t cy = static_cast<int16_t>(Cy());
  DrawBar(cx, static_cast<int16_t>(cy + 10), 0, 0, 4);
  const Screen marked = CurrentScreen();
  Idle();
  Idle();
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), marked, TestLabel("clock", "marked")));
  SetTime(10, 0, 7);
  Idle();
  EXPECT_EQ(Dial(0, 10), 0);  // the minute hand, straight up

  // Closed again: the window goes, and idle events draw nothing.
  SharedEvent.type = EV_CLOSE;
  SharedEvent.window = nullptr;
  DispatchEvent(ClockEvHandler, &SharedEvent);
  ASSERT_EQ(Clock()->flags & WF_OPEN, 0);
  const Screen closed = CurrentScreen();
  EXPECT_TRUE(ScreensMatch(closed, desktop, TestLabel("clock", "closed")));
  SetTime(10, 0, 8);
  Idle();
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), closed, TestLabel("clock", "closed")));
}

TEST_F(ClockTest, TheSecondHandMovesOnEachNewSecond) {
  SetTime(0, 0, 7);
  IconClick(BUTTON_LEFT);
  EXPECT_EQ(Dial(28, 31), 8);
  SetTime(0, 0, 30);
  Idle();
  EXPECT_EQ(Dial(28, 31), 15);  // the old hand is gone
  EXPECT_EQ(Dial(0, -41), 8);
}

TEST_F(ClockTest, FaceIsPaintedOnceAndKeptInTheSavedImage) {
  SetTime(0, 0, 1);
  IconClick(BUTTON_LEFT);
  ASSERT_EQ(Clock()->b_image, TheClock.face);
  ASSERT_NE(Clock()->c_image, nullptr);
  EXPECT_EQ(TheClock.face[0], 1);
  EXPECT_EQ(TheClock.face[1], 132);  // the work area's height
  const void* saved = Clock()->c_image;
  const uint64_t allocations = platform::alloc_count();
  SetTime(0, 0, 2);
  Idle();
  SetTime(0, 0, 3);
  Idle();
  EXPECT_EQ(Clock()->c_image, saved);
  EXPECT_EQ(platform::alloc_count(), allocations);

  // Closing and opening again restores the face from the saved image.
  SharedEvent.type = EV_CLOSE;
  DispatchEvent(ClockEvHandler, &SharedEvent);
  SetTime(0, 0, 7);
  IconClick(BUTTON_LEFT);
  EXPECT_EQ(Clock()->c_image, saved);
  EXPECT_EQ(Dial(28, 31), 8);
  EXPECT_EQ(Dial(-44, 0), 15);
  EXPECT_EQ(Dial(-45, 0), 8);
}

TEST_F(ClockTest, WithoutMemoryForTheSavedFaceItIsPaintedEveryTime) {
  platform::set_alloc_failure([](uint64_t, size_t) { return true; });
  SetTime(0, 0, 7);
  IconClick(BUTTON_LEFT);
  ASSERT_NE(Clock()->flags & WF_OPEN, 0);
  EXPECT_EQ(Clock()->c_image, nullptr);
  EXPECT_EQ(Clock()->b_image, nullptr);
  EXPECT_EQ(Dial(28, 31), 8);
  EXPECT_EQ(Dial(-44, 0), 15);
  EXPECT_EQ(Dial(-45, 0), 8);
  SaveShot("unsaved");

  SetTime(0, 0, 30);
  Idle();
  EXPECT_EQ(Dial(28, 31), 15);  // painted afresh: the old hand is gone
  EXPECT_EQ(Dial(0, -41), 8);
  EXPECT_EQ(Clock()->b_image, nullptr);

  // Once memory is there again the face is saved after all.
  platform::set_alloc_failure(nullptr);
  SetTime(0, 0, 31);
  Idle();
  EXPECT_EQ(Clock()->b_image, TheClock.face);
  EXPECT_NE(Clock()->c_image, nullptr);
  SetTime(0, 0, 7);
  Idle();
  EXPECT_EQ(Dial(28, 31), 8);
  EXPECT_EQ(Dial(0, -41), 15);
}

int16_t FrontOwner(Event*) { return 1; }

TEST_F(ClockTest, WindowInFrontIsRepaintedAfterEachUpdate) {
  SetTime(0, 0, 1);
  IconClick(BUTTON_LEFT);
  ASSERT_EQ(RegisterTask("Front", FrontOwner, ClockIcon, 0), 1);
  auto* front = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  ASSERT_NE(front, nullptr);
  front->x = 500;  // over the dial's left half
  front->y = 380;
  front->w = 80;
  front->h = 60;
  front->min_w = -1;
  front->max_w = -1;
  front->flags = WF_TITLE | WF_RESERVED;
  front->frame_colour = front->title_colour = front->focus_colour = -1;
  front->thumb_colour = front->trough_colour = -1;
  front->work_colour = 10;
  front->controls[0] = CONTROLS_UNSET;
  ASSERT_EQ(WindowRegister(front), 0);
  ASSERT_EQ(WindowOpen(front), 0);
  const Screen covered = CurrentScreen();
  SetTime(0, 0, 2);
  Idle();
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), covered, TestLabel("clock", "covered"),
                           Area{500, 380, 80, 60}));
  EXPECT_EQ(TheWindowStack.stack[0].window, front);
  SaveShot("front");
}

class ClockStartTest : public DesktopTest {};

TEST_F(ClockStartTest, NoMemoryForTheWindowLeavesAnIconThatDoesNothing) {
  platform::set_alloc_failure([](uint64_t, size_t) { return true; });
  ClockInit();
  platform::set_alloc_failure(nullptr);
  EXPECT_EQ(TheClock.window, nullptr);
  EXPECT_EQ(TheTaskTable.TaskCount, 1);
  EXPECT_EQ(TheWindowStack.registered_count, 0);
  SharedEvent.type = EV_CLICK;
  SharedEvent.buttons = BUTTON_LEFT;
  SharedEvent.window = ICON_BAR_WINDOW;
  EXPECT_EQ(DispatchEvent(ClockEvHandler, &SharedEvent), 1);
  SharedEvent.type = EV_NULL;
  EXPECT_EQ(DispatchEvent(ClockEvHandler, &SharedEvent), 1);
}

}  // namespace
