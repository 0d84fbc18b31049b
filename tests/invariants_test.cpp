// The invariant checker: a real session's state passes, and each kind of
// corruption of it is named; the replay tool's check runs it at every
// pointer read and ends the run at the first violation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "apps/calculator.h"
#include "apps/diary.h"
#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "shell/exit_task.h"
#include "shell/invariants.h"
#include "tasks/task.h"
#include "tests/support/driven_desktop.h"
#include "hosts/headless/checked_backend.h"
#include "hosts/headless/replay.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"

namespace {

class InvariantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open the Calculator, give it the keyboard, type, open the Diary: two
    // windows stacked, Diary in front.
    std::vector<std::function<void(DrivenBackend&)>> steps = {
        [](DrivenBackend& b) { b.set_device_up(580, 25, 1); },
        [](DrivenBackend& b) { b.set_device_up(580, 25, 0); },
        [](DrivenBackend& b) { b.set_device_up(320, 240, 1); },
        [](DrivenBackend& b) { b.set_device_up(320, 240, 0); },
        [](DrivenBackend& b) { b.push_key_bytes({'4', '2', '+'}); },
        [](DrivenBackend&) {},
        [](DrivenBackend&) {},
        [](DrivenBackend& b) { b.set_device_up(500, 25, 1); },
        [](DrivenBackend& b) { b.set_device_up(500, 25, 0); },
    };
    size_t next = 0;
    DrivenBackend backend([&](DrivenBackend& b) {
      if (next >= steps.size()) return false;
      steps[next++](b);
      return true;
    });
    RunDriven(backend);
    ASSERT_EQ(backend.violation(), "");
    ASSERT_EQ(TheWindowStack.stack[0].window, DiaryWindow);
    ASSERT_EQ(TheWindowStack.stack[1].window, TheCalc.window);
  }
  void TearDown() override {
    ResetDesktopState();
    platform::install(nullptr);
  }

  static std::vector<std::string> StateViolations() {
    InvariantOptions state_only;
    state_only.between_passes = false;
    return InvariantViolations(state_only);
  }
};

bool Names(const std::vector<std::string>& violations, const char* part) {
  for (const std::string& text : violations) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

struct Corruption {
  const char* what;
  std::function<void()> corrupt;
  const char* named;
};

TEST_F(InvariantsTest, RealSessionPassesAndEveryCorruptionIsNamed) {
  EXPECT_EQ(StateViolations(), std::vector<std::string>{});

  WindowStack& ws = TheWindowStack;
  const Corruption corruptions[] = {
      {"gap in the stack", [&] { ws.stack[0] = WindowSlot{}; },
       "in use after the empty slot 0"},
      {"open window without WF_OPEN",
       [&] { DiaryWindow->flags &= static_cast<uint16_t>(~WF_OPEN); },
       "WF_OPEN is clear but the window is stacked"},
      {"closed window with WF_OPEN",
       [&] { ws.registry[1].window->flags |= WF_OPEN; },  // the Clock's
       "WF_OPEN is set but the window is not stacked"},
      {"stack owner not the registry's",
       [&] { ws.stack[0].owner = ExitEvHandler; }, "owner differs"},
      {"stacked window not registered",
       [&] { ws.stack[2] = {ws.registry[1].window, ws.registry[1].owner};
             ws.registered_count = 1; },
       "not registered"},
      {"registry count past the table",
       [&] { ws.registered_count = 17; }, "registered_count 17"},
      {"current task past the table",
       [] { TheTaskTable.CurrentTask = 6; }, "CurrentTask 6"},
      {"gap in the task table",
       [] { TheTaskTable.slots[2].EvHandler = nullptr; }, "task slot 2 is free"},
      {"window past the right edge", [] { DiaryWindow->x = 600; },
       "not on the screen"},
      {"window over the icon bar", [] { DiaryWindow->y = 10; },
       "not on the screen"},
      {"entry of 9 digits", [] { std::strcpy(TheCalc.entry, "123456789"); },
       "outside its limits"},
      {"entry without terminator",
       [] { std::memset(TheCalc.entry, '1', CALC_TEXT_CAPACITY); },
       "entry has no terminator"},
      {"error state showing a number", [] { TheCalc.error = 1; },
       "in error shows"},
      {"unknown pending operator", [] { TheCalc.pending = 'x'; },
       "pending operator"},
  };
  for (const Corruption& c : corruptions) {
    SCOPED_TRACE(c.what);
    // Each corruption on a fresh copy of the session's state.
    const WindowStack stack = TheWindowStack;
    const TaskTable tasks = TheTaskTable;
    const CalcState calc = TheCalc;
    const Window diary = *DiaryWindow;
    const Window clock = *TheWindowStack.registry[1].window;
    c.corrupt();
    EXPECT_TRUE(Names(StateViolations(), c.named));
    TheWindowStack = stack;
    TheTaskTable = tasks;
    TheCalc = calc;
    *DiaryWindow = diary;
    *TheWindowStack.registry[1].window = clock;
  }
  EXPECT_EQ(StateViolations(), std::vector<std::string>{});
}

TEST_F(InvariantsTest, BetweenPassesThePointerIsShownOnTheFullScreen) {
  // The run ended as a host would end it: the pointer hidden, graphics off.
  const std::vector<std::string> after_end = InvariantViolations();
  EXPECT_TRUE(Names(after_end, "pointer visibility level is -1"));
  EXPECT_TRUE(Names(after_end, "not in graphics mode"));
  TheShell.InGraphics = 1;
  platform::mouse_show();
  EXPECT_EQ(InvariantViolations(), std::vector<std::string>{});
  ScreenSetViewport(10, 10, 100, 100);
  EXPECT_TRUE(Names(InvariantViolations(), "ViewportHeight is 100"));
}

TEST_F(InvariantsTest, ReplayCheckEndsTheRunAtTheFirstViolation) {
  platform::HeadlessBackend inner;
  CheckedBackend checked(inner, "demo.txt");
  TheShell.InGraphics = 1;
  platform::mouse_show();
  checked.read_mouse();
  EXPECT_EQ(checked.violation(), "");
  EXPECT_FALSE(checked.end_requested());
  TheCalc.pending = 'x';
  checked.read_mouse();
  EXPECT_EQ(checked.violation(),
            "demo.txt: invariant violated after 1 pointer reads: calculator "
            "pending operator is 120");
  EXPECT_TRUE(checked.end_requested());
}

TEST(ReplayCheck, RealSessionRunsCleanUnderTheCheck) {
  ReplayFlags flags;
  flags.check = true;
  const ReplayRun run = run_replay_text(
      "pointer 580 25 left\npointer 580 25\npointer 320 240 right\n"
      "pointer 320 240\ntext 6*7=\nrun 20\npointer 500 25 left\n"
      "pointer 190 432 left\npointer 250 300 left\npointer 250 300\n"
      "pointer 620 25 right\nrun 5\nkey x\nrun 5\npointer 620 25 left\n",
      flags, "");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_STREQ(TheCalc.display, "42");
  ResetDesktopState();
}

}  // namespace

namespace {

// The driven desktop's screen check: a dotted outline left on the desktop
// between passes is a colour nothing else paints there, whether the check
// comes at the next pass or some passes later (it scans what was drawn
// since it last looked).
TEST(DrivenScreenCheck, OutlineLeftBehindBetweenPassesIsNamed) {
  for (const uint64_t every : {1u, 4u}) {
    SCOPED_TRACE("screen checked every " + std::to_string(every) + " passes");
    int passes = 0;
    DrivenBackend::Checks checks;
    checks.screen_every = every;
    DrivenBackend backend(
        [&](DrivenBackend&) {
          if (++passes == 3) DrawDragBox(100, 100, 200, 200, 2);
          return passes < 10;
        },
        checks);
    RunDriven(backend);
    EXPECT_EQ(backend.violation().rfind("colour 3 at (", 0), 0u)
        << backend.violation();
    ResetDesktopState();
    platform::install(nullptr);
  }
}

std::string ScreenViolation() {
  InvariantOptions screen_only;
  screen_only.state = false;
  return FirstInvariantViolation(screen_only);
}

// The picture against a whole repaint, between passes of a real session
// (the Diary in front of the Calculator): each case lets a check pass,
// changes the screen, a record or what is tracked, and checks again. A
// check that passed is not worked through again while nothing it depends
// on has changed; each of these changes must be seen.
TEST(ScreenCheck, EveryChangeAfterAPassingCheckIsSeen) {
  struct Case {
    const char* name;
    void (*change)();
    const char* named;  // empty: the check still passes
  };
  const Case cases[] = {
      {"nothing", [] {}, ""},
      {"the Calculator drawn over the Diary",
       [] { WindowDraw(TheCalc.window); }, "a whole repaint of the stack"},
      {"the Diary's record moved, the screen untouched",
       [] { DiaryWindow->x = static_cast<int16_t>(DiaryWindow->x + 8); },
       "a whole repaint of the stack"},
      {"the Calculator drawn over the Diary as resized behind it",
       [] {
         TheRepaintState.resized_over[0] = TheCalc.window;
         WindowDraw(TheCalc.window);
       },
       ""},
      {"the same, then no longer tracked",
       [] {
         TheRepaintState.resized_over[0] = TheCalc.window;
         WindowDraw(TheCalc.window);
         EXPECT_EQ(ScreenViolation(), "");
         TheRepaintState.resized_over[0] = nullptr;
       },
       "a whole repaint of the stack"},
      {"the same tracked, and a bar on the bare desktop",
       [] {
         TheRepaintState.resized_over[0] = TheCalc.window;
         WindowDraw(TheCalc.window);
         DrawBar(600, 100, 9, 9, 4);
       },
       "screen at (600, 109) shows colour 4 where a whole repaint of the "
       "stack gives 1 (100 pixels differ)"},
      {"the icon bar's top row in the desktop colour",
       [] { DrawBar(300, ICON_BAR_HEIGHT, 9, 0, 1); },
       "screen at (300, 50) shows colour 1 where a whole repaint of the "
       "stack gives 0 (10 pixels differ)"},
      {"the row above it",
       [] { DrawBar(300, ICON_BAR_HEIGHT + 1, 9, 0, 0); },
       "screen at (300, 51) shows colour 0 where a whole repaint of the "
       "stack gives 1 (10 pixels differ)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Calculator and then the Diary opened from their icons.
    const int16_t presses[][3] = {{580, 25, 1}, {580, 25, 0}, {500, 25, 1},
                                  {500, 25, 0}};
    size_t next = 0;
    std::string first;
    std::string second;
    DrivenBackend backend([&](DrivenBackend& b) {
      if (next < std::size(presses)) {
        b.set_device_up(presses[next][0], presses[next][1], presses[next][2]);
        ++next;
        return true;
      }
      first = ScreenViolation();
      c.change();
      second = ScreenViolation();
      return false;
    });
    RunDriven(backend);
    ASSERT_EQ(TheWindowStack.stack[0].window, DiaryWindow);
    ASSERT_EQ(TheWindowStack.stack[1].window, TheCalc.window);
    EXPECT_EQ(first, "");
    if (c.named[0] == '\0') {
      EXPECT_EQ(second, "");
    } else {
      EXPECT_NE(second.find(c.named), std::string::npos) << second;
    }
    ResetDesktopState();
    platform::install(nullptr);
  }
}

}  // namespace
