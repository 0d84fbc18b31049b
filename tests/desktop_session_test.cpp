// One whole session of the desktop, replayed through the real program:
// every window opened, windows dragged and resized, a sum worked out on the
// Calculator by mouse and keyboard, the Clock ticking, the status screen,
// and the Exit icon. The shots are looked at pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/replay_harness.h"

namespace {

constexpr char kSession[] = R"(# A whole session.
clock 08:00:00
run 4

# Open every window: Calculator, Clock, Diary by the left button, the
# Notepad by the right one; Filer has none.
pointer 580 25 left
pointer 580 25
pointer 540 25 left
pointer 540 25
pointer 500 25 left
pointer 500 25
pointer 460 25 right
pointer 460 25
pointer 20 25 left
pointer 20 25
run 4
shot opened

# Drag the Diary 80 to the left by its title bar.
pointer 200 432 left
pointer 160 432 left
pointer 120 432 left
pointer 120 432
run 4
shot moved

# Drag the Notepad to the bottom right, then resize it twice: 60 narrower,
# then far past its minimum width.
pointer 300 292 left
pointer 490 172 left
pointer 490 172
pointer 622 68 left
pointer 562 68 left
pointer 562 68
run 4
shot resized
pointer 562 68 left
pointer 362 68 left
pointer 362 68
run 4
shot smallest

# On the Calculator: focus by its face, "12+" typed, "3" clicked with the
# right button and "0" with the left, Enter typed.
pointer 294 277 left
pointer 294 277
text 12+
run 20
pointer 333 186 right
pointer 333 186
pointer 281 156 left
pointer 281 156
key Enter
run 20
shot computed
# The same result typed straight in.
key C
text 42
run 20
shot typed

# The Clock ticks over three seconds.
clock 08:00:01
run 40
shot tick1
clock 08:00:02
run 40
shot tick2
clock 08:00:03
run 40
shot tick3

# The status screen, until a key is pressed.
pointer 620 25
run 4
shot before-status
pointer 620 25 right
shot status
key Space
pointer 620 25
run 10
shot after-status

# Leave by the Exit icon.
pointer 620 25 left
pointer 620 25
)";

class DesktopSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new ReplayRun(RunScript(kSession)); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  // Colour index at the y-up point (x, y) of a shot; 0xFF when it is
  // missing (which fails the test).
  static uint8_t At(const char* name, int x, int y) {
    const platform::Shot* shot = FindShot(*run_, name);
    return shot != nullptr ? ShotPixel(*shot, x, y) : 0xFF;
  }
  // The pixels of an area of a shot, bottom row first.
  static std::vector<uint8_t> Pixels(const char* name, Area a) {
    std::vector<uint8_t> pixels;
    for (int y = a.y; y <= a.y + a.h; ++y) {
      for (int x = a.x; x <= a.x + a.w; ++x) pixels.push_back(At(name, x, y));
    }
    return pixels;
  }
  static Screen Of(const char* name) {
    const platform::Shot* shot = FindShot(*run_, name);
    return shot != nullptr ? ScreenOf(*shot) : Screen{};
  }
  // Pixels of colour in the rows of a text line drawn at y (y - 7 to y).
  static int InkInLine(const char* name, int y, uint8_t colour) {
    int count = 0;
    for (int row = y - 7; row <= y; ++row) {
      for (int x = 0; x < 640; ++x) count += At(name, x, row) == colour;
    }
    return count;
  }

  static ReplayRun* run_;
};

ReplayRun* DesktopSessionTest::run_ = nullptr;

// The Calculator's display strip with a pixel around it, at its start-up
// place (263, 136).
constexpr Area kStrip{263 + 8, 136 + 158, 97, 27};

TEST_F(DesktopSessionTest, RunsToTheExitIconWithTheExactConsole) {
  EXPECT_EQ(run_->error, "");
  EXPECT_EQ(run_->status, 0);
  EXPECT_EQ(run_->console,
            "Veltrin starting...\nVeltrin finished, bye-bye.\n\n");
  EXPECT_EQ(run_->shots.size(), 12u);
}

TEST_F(DesktopSessionTest, EveryWindowOpensWhereItBelongs) {
  // Frames: Calculator at x 263, Clock at 540, Diary at 100 (its left edge
  // clear of the Notepad), Notepad at 200 in front of the Diary.
  EXPECT_EQ(At("opened", 263, 150), 0);
  EXPECT_EQ(At("opened", 262, 150), 1);
  EXPECT_EQ(At("opened", 540, 340), 0);
  EXPECT_EQ(At("opened", 100, 350), 0);
  EXPECT_EQ(At("opened", 200, 250), 0);
  EXPECT_EQ(At("opened", 199, 250), 15);  // the Diary's work area
  // The Clock's dial and the Calculator's strip.
  EXPECT_EQ(At("opened", 591 - 30, 416), 15);
  EXPECT_EQ(At("opened", 263 + 20, 136 + 170), 15);
}

TEST_F(DesktopSessionTest, DragsMoveAndResizeTheWindows) {
  EXPECT_EQ(At("moved", 20, 350), 0);  // the Diary's new left edge
  EXPECT_EQ(At("moved", 19, 350), 1);
  EXPECT_EQ(At("moved", 100, 350), 15);  // its work area where it was
  EXPECT_EQ(At("moved", 200, 350), 0);   // its right frame line
  // The Notepad at (390, 60), 180 wide after the first resize.
  EXPECT_EQ(At("resized", 390, 100), 0);
  EXPECT_EQ(At("resized", 570, 100), 0);
  EXPECT_EQ(At("resized", 571, 100), 1);
  EXPECT_EQ(At("resized", 390, 180), 0);  // its top edge stays at 180
  EXPECT_EQ(At("resized", 391, 181), 1);
  // And no narrower than its minimum of 160.
  EXPECT_EQ(At("smallest", 550, 100), 0);
  EXPECT_EQ(At("smallest", 551, 100), 1);
  EXPECT_EQ(At("smallest", 552, 100), 1);
  // The Calculator, uncovered, is drawn whole again.
  EXPECT_EQ(At("smallest", 263, 300), 0);
  EXPECT_EQ(At("smallest", 376, 300), 0);
}

TEST_F(DesktopSessionTest, CalculatorShowsTheSumAsIfTypedStraightIn) {
  EXPECT_TRUE(ScreensMatch(Of("computed"), Of("typed"), "session-42", kStrip));
  // And "42" is not what the strip showed before the sum.
  EXPECT_NE(Pixels("computed", kStrip), Pixels("smallest", kStrip));
  // Focused: the title bar's inside is red.
  EXPECT_EQ(At("computed", 263 + 50, 136 + 207 - 2), 4);
  EXPECT_EQ(At("smallest", 263 + 50, 136 + 207 - 2), 6);
}

TEST_F(DesktopSessionTest, ClockRedrawsOnEachNewSecond) {
  // Centre (591, 416); the second hand at 6, 12 and 18 degrees.
  EXPECT_EQ(At("tick1", 591 + 4, 416 + 41), 8);
  EXPECT_EQ(At("tick2", 591 + 4, 416 + 41), 15);
  EXPECT_EQ(At("tick2", 591 + 8, 416 + 41), 8);
  EXPECT_EQ(At("tick3", 591 + 8, 416 + 41), 15);
  EXPECT_EQ(At("tick3", 591 + 12, 416 + 39), 8);
  EXPECT_EQ(At("typed", 591, 416 + 42), 8);  // still at 0 seconds
  const Area digits{541 + 16, 331 + 17, 63, 7};
  EXPECT_NE(Pixels("tick1", digits), Pixels("tick2", digits));
}

TEST_F(DesktopSessionTest, StatusScreenListsTasksAndWindowsThenGoes) {
  EXPECT_GT(InkInLine("status", 470, 15), 0);  // "VELTRIN STATUS... "
  EXPECT_GT(InkInLine("status", 470, 14), 0);  // "[press a key to continue]"
  // Six task rows from 395 down to 345, then the window section at 295
  // with two lines for each of the four open windows from 260 to 190.
  for (int y = 395; y >= 345; y -= 10) {
    EXPECT_GT(InkInLine("status", y, 3), 0) << y;
  }
  EXPECT_EQ(InkInLine("status", 335, 3), 0);
  EXPECT_GT(InkInLine("status", 295, 14), 0);
  for (int y = 260; y >= 190; y -= 10) {
    EXPECT_GT(InkInLine("status", y, 3), 0) << y;
  }
  EXPECT_EQ(InkInLine("status", 180, 3), 0);
  // Afterwards the desktop is back as it was, below the status line.
  EXPECT_TRUE(ScreensMatch(Of("after-status"), Of("before-status"),
                           "session-status", Area{0, 1, 639, 468}));
}

}  // namespace
