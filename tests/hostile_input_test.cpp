// Hostile input on the real desktop: the pointer anywhere a device could put
// it, every button at once, every key byte and extended code, endless drags,
// windows resized to nothing and past the screen, the calculator pushed to
// its limits, the status screen over and over, clock jumps, and allocations
// that fail. Every pass of every run is checked against the invariants.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/calculator.h"
#include "apps/clock.h"
#include "apps/diary.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "tests/support/driven_desktop.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/stack.h"

namespace {

constexpr uint16_t kLeft = platform::kDeviceButtonLeft;
constexpr uint16_t kRight = platform::kDeviceButtonRight;
constexpr uint16_t kAll = platform::kDeviceButtonLeft |
                          platform::kDeviceButtonRight |
                          platform::kDeviceButtonMiddle;

// Places on the start-up desktop, y up.
struct Place {
  int x;
  int y;
};
constexpr Place kExitIcon{620, 25};
constexpr Place kCalculatorIcon{580, 25};
constexpr Place kClockIcon{540, 25};
constexpr Place kDiaryIcon{500, 25};
constexpr Place kCalculatorFaceGap{320, 240};  // between the keys
constexpr Place kCalculatorKey5{307, 215};
constexpr Place kDiaryTitle{190, 432};
constexpr Place kDiaryResize{272, 208};
constexpr Place kBareDesktop{40, 300};

// Everything above the icon bar and below the status line.
constexpr Area kBelowStatusLine{0, 1, 639, 468};
// The Clock's work area and the Calculator's display strip.
constexpr Area kClockFace{541, 331, 98, 132};
constexpr Area kCalculatorDisplay{272, 295, 95, 25};

using Step = std::function<void(DrivenBackend&)>;

Step At(Place place, uint16_t buttons = 0) {
  return [=](DrivenBackend& b) { b.set_device_up(place.x, place.y, buttons); };
}

Step Device(int16_t column, int16_t row, uint16_t buttons) {
  return [=](DrivenBackend& b) { b.set_device(column, row, buttons); };
}

Step Keys(std::vector<uint8_t> bytes) {
  return [bytes](DrivenBackend& b) { b.push_key_bytes(bytes); };
}

Step Clock(uint8_t hour, uint8_t minute, uint8_t second,
           platform::CalendarDate date = {2000, 1, 1}) {
  return [=](DrivenBackend& b) {
    b.set_time({hour, minute, second, 0}, date);
  };
}

// A pass with nothing new, running check between passes.
Step Then(std::function<void()> check) {
  return [check](DrivenBackend&) { check(); };
}

Step Idle() {
  return [](DrivenBackend&) {};
}

void Add(std::vector<Step>& steps, std::initializer_list<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// Enough passes for every task to have had an idle event.
void AddIdle(std::vector<Step>& steps, int passes = 14) {
  for (int i = 0; i < passes; ++i) steps.push_back(Idle());
}

// A click: pressed at one pass, released at the next.
void AddClick(std::vector<Step>& steps, Place place, uint16_t buttons = kLeft) {
  Add(steps, {At(place, buttons), At(place)});
}

uint8_t PixelAt(int x, int y) {
  return platform::gfx().pixel(x, SCREEN_HEIGHT - y);
}

class HostileInputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetDesktopState();
    platform::install(nullptr);
  }

  // Runs the desktop over the steps, one a pointer read (or a key poll
  // while the status screen waits), and ends it after the last.
  int Run(std::vector<Step> steps, DrivenBackend::Checks checks = {},
          const std::function<void(DrivenBackend&)>& prepare = nullptr) {
    size_t next = 0;
    backend_ = std::make_unique<DrivenBackend>(
        [&steps, &next](DrivenBackend& b) {
          if (next >= steps.size()) return false;
          steps[next++](b);
          return true;
        },
        checks);
    if (prepare) prepare(*backend_);
    const int status = RunDriven(*backend_);
    EXPECT_EQ(backend_->violation(), "");
    EXPECT_EQ(next, steps.size()) << "the run ended before its input";
    return status;
  }

  std::unique_ptr<DrivenBackend> backend_;
};

TEST_F(HostileInputTest, PointerAnywhereWithEveryButtonChangesOnlyTheStatusLine) {
  Screen start;
  std::vector<Step> steps = {Then([&] { start = CurrentScreen(); })};
  // Screen corners and edges, one past them, and device readings far
  // outside, some of which wrap y around 16 bits.
  const Place places[] = {{0, 480},   {639, 480}, {0, 1},    {320, 51},
                          {320, 50},  {639, 240}, {640, 481}, {-1, 0},
                          {700, 25},  {200, -5}};
  for (const Place& place : places) {
    for (uint16_t buttons = 0; buttons <= kAll; ++buttons) {
      Add(steps, {At(place, buttons), At(place)});
    }
  }
  const int16_t extremes[] = {-32768, -1, 32767};
  for (const int16_t column : extremes) {
    for (const int16_t row : extremes) {
      Add(steps, {Device(column, row, kAll), Device(column, row, 0)});
    }
  }
  Add(steps, {At(kBareDesktop), Then([&] {
                EXPECT_TRUE(ScreensMatch(CurrentScreen(), start, "pointer-anywhere",
                                         kBelowStatusLine));
                // The status line is painted, white behind red text.
                EXPECT_EQ(PixelAt(359, 470), 15);
                EXPECT_EQ(TheWindowStack.stack[0].window, nullptr);
              })});
  EXPECT_EQ(Run(steps), 0);
}

TEST_F(HostileInputTest, EveryButtonOnTheExitIconShowsTheStatusThenQuits) {
  // The second press comes from left of the screen: x -100 maps to the
  // rightmost cell through the bar's arithmetic.
  for (const Place exit : {kExitIcon, Place{-100, 25}}) {
    std::vector<Step> steps = {
        At(exit, kAll), Then([] {
          // The status screen is up: no icon bar, the listing drawn.
          EXPECT_EQ(PixelAt(300, 25), 1);
          EXPECT_EQ(TheShell.QuitRequested, 1);
        }),
        Keys({'x'})};
    EXPECT_EQ(Run(steps), 0);
    EXPECT_NE(backend_->console().find("Veltrin finished, bye-bye."),
              std::string::npos);
    TearDown();
  }
}

TEST_F(HostileInputTest, EveryButtonAtOncePressesACalculatorKeyOnce) {
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  // All three buttons go down in one pass three times, with a release of
  // just one button in between that is no press of its own.
  for (int i = 0; i < 3; ++i) {
    Add(steps, {At(kCalculatorKey5, kAll), At(kCalculatorKey5, kAll & ~kLeft),
                At(kCalculatorKey5)});
  }
  Add(steps, {Then([] { EXPECT_STREQ(TheCalc.display, "555"); })});
  Run(steps);
}

TEST_F(HostileInputTest, ReleaseAndPressInOnePollIsAPress) {
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  // Left to right to left: each poll releases one button and presses the
  // other, a new press each time; the middle button alone presses nothing.
  Add(steps, {At(kCalculatorKey5, kLeft), At(kCalculatorKey5, kRight),
              At(kCalculatorKey5, kLeft),
              At(kCalculatorKey5, platform::kDeviceButtonMiddle),
              At(kCalculatorKey5), Then([] {
                EXPECT_STREQ(TheCalc.display, "555");
              })});
  Run(steps);
}

TEST_F(HostileInputTest, ButtonsChatteringForAThousandPassesStayWithinTheEntry) {
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  for (int i = 0; i < 1000; ++i) {
    Add(steps, {At(kCalculatorKey5, i % 2 ? kLeft : kRight),
                At(kCalculatorKey5)});
  }
  Add(steps, {Then([] { EXPECT_STREQ(TheCalc.display, "55555555"); })});
  Run(steps);
}

TEST_F(HostileInputTest, EveryKeyByteAndExtendedCode) {
  std::vector<uint8_t> every_key;
  for (int byte = 1; byte <= 255; ++byte) {
    every_key.push_back(static_cast<uint8_t>(byte));
  }
  for (int code = 0; code <= 255; ++code) {
    every_key.push_back(0);
    every_key.push_back(static_cast<uint8_t>(code));
  }
  Screen before;
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  // Without a focused window every key is read and dropped.
  Add(steps, {At(kBareDesktop), Then([&] { before = CurrentScreen(); }),
              Keys(every_key)});
  AddIdle(steps, 2 * static_cast<int>(every_key.size()));
  Add(steps, {Then([&] {
    EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, "keys-unfocused"));
    EXPECT_STREQ(TheCalc.display, "0");
  })});
  // Focused, the calculator takes them: Enter gives 0, the operators
  // replace each other, the point starts "0.", '/' computes 0 - 0, the
  // digits fill the entry to 8, '=' divides 0 by it, C and c clear, and
  // the multiplication and division signs leave '/' pending. No extended
  // code has a low byte the calculator uses.
  AddClick(steps, kCalculatorFaceGap);
  Add(steps, {Keys(every_key)});
  AddIdle(steps, 2 * static_cast<int>(every_key.size()));
  Add(steps, {Then([] {
    EXPECT_STREQ(TheCalc.display, "0");
    EXPECT_STREQ(TheCalc.entry, "0");
    EXPECT_EQ(TheCalc.pending, '/');
    SaveScreenPng("hostile-every-key.png");
  })});
  Run(steps);
}

TEST_F(HostileInputTest, DragThatNeverReleasesLeavesNoOutlineBehind) {
  std::vector<Step> steps;
  AddClick(steps, kDiaryIcon);
  steps.push_back(At(kDiaryTitle, kLeft));
  // A hundred thousand readings with the left button held: sweeps across
  // the screen, past its edges and far outside, the other buttons coming
  // and going.
  for (int i = 0; i < 100000; ++i) {
    const int sweep = i % 2000;
    const uint16_t others = (i / 7) % 2 ? kRight : 0;
    if (i % 997 == 0) {
      steps.push_back(Device(static_cast<int16_t>(i % 2 ? 32767 : -32768),
                             static_cast<int16_t>(i % 3 ? -32768 : 32767),
                             kLeft | others));
    } else {
      steps.push_back(At({sweep - 700, 520 - sweep / 3}, kLeft | others));
    }
  }
  Add(steps, {At({320, 300}, kLeft), At({320, 300}), Then([] {
    SaveScreenPng("hostile-endless-drag.png");
    const Window& diary = *DiaryWindow;
    EXPECT_EQ(TheWindowStack.stack[0].window, &diary);
    EXPECT_EQ(PixelAt(diary.x, diary.y), 0);  // its frame
    // XOR leftovers of the dotted outline would show as colours the
    // desktop never paints.
    for (int y = 51; y <= 468; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t pixel = PixelAt(x, y);
        ASSERT_TRUE(pixel != 2 && pixel != 3 && pixel != 12 && pixel != 13)
            << "outline pixel left at " << x << "," << y;
      }
    }
  })});
  Run(steps);
}

TEST_F(HostileInputTest, WindowResizedToNothingAndPastTheScreen) {
  std::vector<Step> steps;
  AddClick(steps, kDiaryIcon);
  // Dragged far up and left, past its own top-left corner: the drag copy
  // ends 0 by 0 with its top edge in place, and the final drawing raises it
  // to its decoration size and keeps it on the screen.
  Add(steps,
      {At(kDiaryResize, kLeft), Device(-30000, -30000, kLeft),
       Device(-30000, -30000, 0), Then([] {
         const Window& diary = *DiaryWindow;
         EXPECT_EQ(diary.x, 100);
         EXPECT_EQ(diary.y, 416);
         EXPECT_EQ(diary.w, 130);  // 5 title characters and 5 cells
         EXPECT_EQ(diary.h, 64);
         EXPECT_EQ(PixelAt(100, 416), 0);
         EXPECT_EQ(PixelAt(230, 480), 0);
         EXPECT_EQ(PixelAt(250, 300), 1);  // where it stood before
         SaveScreenPng("hostile-resized-to-nothing.png");
       })});
  // Then far down and right: the width stops at the screen's, the bottom
  // edge at the icon bar.
  Add(steps, {At({222, 424}, kLeft), Device(32000, 32000, kLeft),
              Device(32000, 32000, 0), Then([] {
                const Window& diary = *DiaryWindow;
                EXPECT_EQ(diary.x, 0);
                EXPECT_EQ(diary.w, 640);
                EXPECT_EQ(diary.y, 50);
                EXPECT_EQ(PixelAt(0, 50), 0);
                EXPECT_EQ(PixelAt(639, 50), 0);
                SaveScreenPng("hostile-resized-past-the-screen.png");
              })});
  Run(steps);
}

// Typed from a cleared calculator; each row's display in turn.
struct CalcCase {
  const char* keys;
  const char* display;
};

TEST_F(HostileInputTest, CalculatorHugeTinyAndNegativeResultsOfEveryLength) {
  const CalcCase cases[] = {
      {"99999999*99999999=", "Error"},
      {"1/99999999=", "0.000000"},
      {"0.0000001*0.0000001=", "0.000000"},
      {"0-1/3=", "-0.333333"},
      {"0-9999999.9*9999999.9=", "Error"},
      {"0-1=", "-1"},
      {"0-12=", "-12"},
      {"0-123=", "-123"},
      {"0-1234=", "-1234"},
      {"0-12345=", "-12345"},
      {"0-123456=", "-123456"},
      {"0-1234567=", "-1234567"},
      {"0-12345678=", "-12345678"},
      {"*10=", "-123456780"},
      {"*10=", "-1234567800"},
      {"*10=", "-12345678"},   // past 32 bits: "%f" digits, cut to 9
      {"*10=", "-12345678"},   // "-123456780000.000000" still fits
      {"*10=", "-12345678"},   // and so do 21 characters
      {"*10=", "Error"},       // 22 would not
  };
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  AddClick(steps, kCalculatorFaceGap);
  Add(steps, {Keys({'C'})});
  for (const CalcCase& c : cases) {
    if (std::strcmp(c.keys, "*10=") != 0) steps.push_back(Keys({'c'}));
    std::vector<uint8_t> keys(c.keys, c.keys + std::strlen(c.keys));
    Add(steps, {Keys(keys)});
    AddIdle(steps, 2 * static_cast<int>(keys.size()));
    Add(steps, {Then([c] {
      EXPECT_STREQ(TheCalc.display, c.display) << "after " << c.keys;
      if (std::strcmp(c.display, "-1234567800") == 0) {
        // 11 characters start 4 pixels left of the strip's white box.
        bool drawn = false;
        for (int x = 268; x < 272; ++x) {
          for (int y = 304; y <= 311; ++y) drawn |= PixelAt(x, y) == 0;
        }
        EXPECT_TRUE(drawn);
      }
    })});
  }
  Run(steps);
}

// The keys' lower-left corners on the calculator's work area.
constexpr Place kCalculatorKeys[17] = {
    {8, 8},   {8, 38},  {34, 38}, {60, 38}, {8, 68},  {34, 68},
    {60, 68}, {8, 98},  {34, 98}, {60, 98}, {34, 8},  {60, 8},
    {86, 8},  {86, 38}, {86, 68}, {86, 98}, {86, 128}};

TEST_F(HostileInputTest, CalculatorTenThousandRandomKeys) {
  RandomSource random(9);
  const char keys[] = "0123456789.+-*/=Cc\r\x08\xD7\xF6\xF7xq";
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  AddClick(steps, kCalculatorFaceGap);
  for (int i = 0; i < 10000; ++i) {
    const uint64_t r = random.next64();
    // Mostly one key a pass, now and then a burst, and some clicked keys.
    if (r % 13 == 0) {
      const Place key = kCalculatorKeys[(r >> 8) % 17];
      AddClick(steps, {263 + 1 + key.x + 9, 136 + 1 + key.y + 10});
    } else {
      steps.push_back(Keys({static_cast<uint8_t>(
          keys[(r >> 16) % (sizeof keys - 1)])}));
    }
  }
  // The strip painted key by key matches the strip as a full drawing of
  // the window paints it.
  Screen typed;
  Add(steps, {Then([&] { typed = CurrentScreen(); })});
  AddClick(steps, kCalculatorIcon);
  Add(steps, {Then([&] {
    EXPECT_TRUE(ScreensMatch(CurrentScreen(), typed, "calculator-strip",
                             kCalculatorDisplay));
  })});
  Run(steps);
}

TEST_F(HostileInputTest, StatusScreenOpenedAndClosedTwoHundredTimes) {
  Screen before;
  std::vector<Step> steps;
  AddClick(steps, kCalculatorIcon);
  AddClick(steps, kCalculatorFaceGap);
  AddClick(steps, kDiaryIcon);
  Add(steps, {At(kBareDesktop), Then([&] { before = CurrentScreen(); })});
  for (int i = 0; i < 200; ++i) {
    // The dismissing key reaches the focused calculator, which ignores it.
    Add(steps, {At(kExitIcon, kRight), Idle(), Keys({'x'}), At(kExitIcon),
                At(kBareDesktop), Then([&, i] {
                  ASSERT_TRUE(ScreensMatch(CurrentScreen(), before,
                                           "status-" + std::to_string(i)));
                })});
  }
  Run(steps);
  EXPECT_EQ(backend_->last_allocations() - backend_->start_allocations(), 1u);
}

TEST_F(HostileInputTest, ClockJumpsBackwardsAndOverMidnight) {
  Screen at_ten;
  Screen before_midnight;
  std::vector<Step> steps = {Clock(10, 8, 30)};
  AddClick(steps, kClockIcon);
  AddIdle(steps);
  Add(steps, {Then([&] { at_ten = CurrentScreen(); }),
              Clock(23, 59, 59, {1999, 12, 31})});
  AddIdle(steps);
  Add(steps, {Then([&] {
                before_midnight = CurrentScreen();
                EXPECT_FALSE(ScreensMatch(before_midnight, at_ten, "clock-1",
                                          kClockFace));
              }),
              [](DrivenBackend& b) { b.tick_second(); }});
  AddIdle(steps);
  Add(steps, {Then([&] {
                EXPECT_EQ(backend_->calendar().year, 2000);
                EXPECT_EQ(TheClock.last_second, 0);
                EXPECT_FALSE(ScreensMatch(CurrentScreen(), before_midnight,
                                          "clock-2", kClockFace));
              }),
              Clock(10, 8, 30)});
  AddIdle(steps);
  // Back to the first time: the same face as then.
  Add(steps, {Then([&] {
                EXPECT_TRUE(ScreensMatch(CurrentScreen(), at_ten, "clock-3",
                                         kClockFace));
              }),
              Clock(9, 7, 30)});
  AddIdle(steps);
  // A jump that keeps the second shows nothing new until the second moves.
  Add(steps, {Then([&] {
                EXPECT_TRUE(ScreensMatch(CurrentScreen(), at_ten, "clock-4",
                                         kClockFace));
              }),
              Clock(9, 7, 31)});
  AddIdle(steps);
  Add(steps, {Then([&] {
    EXPECT_FALSE(ScreensMatch(CurrentScreen(), at_ten, "clock-5", kClockFace));
    EXPECT_EQ(TheClock.last_second, 31);
  })});
  Run(steps);
}

// A session touching every window, key presses, a drag and the status
// screen, ending with a left press on the Exit icon, just before which
// check runs.
std::vector<Step> EverythingOnce(std::function<void()> check = [] {}) {
  std::vector<Step> steps;
  for (const Place icon : {kCalculatorIcon, kClockIcon, kDiaryIcon}) {
    AddClick(steps, icon);
    AddIdle(steps);
  }
  AddClick(steps, kCalculatorFaceGap);
  AddClick(steps, kCalculatorKey5);
  Add(steps, {Keys({'7', '*', '6', '='})});
  AddIdle(steps);
  Add(steps, {At(kDiaryTitle, kLeft), At({300, 300}, kLeft), At({300, 300})});
  AddClick(steps, kCalculatorIcon);
  AddClick(steps, kExitIcon, kRight);
  Add(steps, {Keys({'1'})});
  AddIdle(steps);
  Add(steps, {Then(std::move(check)), At(kExitIcon, kLeft)});
  return steps;
}

TEST_F(HostileInputTest, EachAllocationThatFailsLeavesAWorkingDesktop) {
  // 0 the Calculator's window, 1 to 17 its keys, 18 to 20 the Clock's,
  // Diary's and Notepad's windows, 21 and 22 the two cached images.
  for (uint64_t ordinal = 0; ordinal <= 23; ++ordinal) {
    SCOPED_TRACE("allocation " + std::to_string(ordinal) + " fails");
    const auto check = [ordinal] {
      if (ordinal == 0) {
        // No Calculator at all: the later icons move one cell right, and
        // the fifth cell from the right is bare.
        EXPECT_EQ(TheCalc.window, nullptr);
        for (int x = 440; x < 480; ++x) {
          for (int y = 8; y <= 43; ++y) ASSERT_EQ(PixelAt(x, y), 3);
        }
      }
      if (ordinal == 18) {
        // The Clock keeps its icon but has no window to open.
        EXPECT_EQ(TheClock.window, nullptr);
        EXPECT_EQ(PixelAt(590, 400), 1);
      }
      if (ordinal == 21 || ordinal == 22) {
        // A cache that failed is made at the window's next drawing, and
        // the face is drawn either way.
        EXPECT_NE(TheCalc.window->c_image, nullptr);
        EXPECT_NE(TheClock.window->c_image, nullptr);
        EXPECT_EQ(PixelAt(TheCalc.window->x + 1, TheCalc.window->y + 1), 0);
      }
    };
    EXPECT_EQ(Run(EverythingOnce(check), {},
                  [ordinal](DrivenBackend& b) {
                    b.fail_allocations(ordinal, ordinal);
                  }),
              0);
    EXPECT_NE(backend_->console().find("Veltrin finished, bye-bye."),
              std::string::npos);
    TearDown();
  }
}

TEST_F(HostileInputTest, EveryAllocationFailing) {
  EXPECT_EQ(Run(EverythingOnce(), {},
                [](DrivenBackend& b) { b.fail_allocations(0, UINT64_MAX); }),
            0);
  // Only the tasks without windows of their own are left working.
  EXPECT_EQ(TheCalc.window, nullptr);
  EXPECT_EQ(TheClock.window, nullptr);
  EXPECT_EQ(DiaryWindow, nullptr);
  EXPECT_EQ(TheWindowStack.registered_count, 0);
  EXPECT_NE(backend_->console().find("Veltrin finished, bye-bye."),
            std::string::npos);
}

}  // namespace
