// The whole program from start-up to its end, run in-process on replay
// scripts: console texts, the start failures, the status line's pixels for
// pointer states, and which pointer changes count as presses.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <variant>

#include "apps/built_in.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/kit/script.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "tasks/task.h"
#include "tests/support/replay_harness.h"

namespace {

constexpr char kAborted[] =
    "Veltrin starting...\nVeltrin was aborted, whoopsie!\n\n";

// The status line area: the white bar x 0 to 360, y 470 to 480.
constexpr Area kStatusLine{0, 470, 360, 10};

Screen StatusLine(const char* text) {
  return DrawnScreen([text] {
    DrawBar(0, 470, 360, 10, 15);
    DrawText(0, 478, 4, text);
  });
}

// True when anything but the blue desktop lies between the icon bar and
// the status line, as when a window has opened.
bool SomethingAboveTheBar(const platform::Shot& shot) {
  for (int y = 51; y < 470; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (ShotPixel(shot, x, y) != 1) return true;
    }
  }
  return false;
}

TEST(Startup, ScriptEndAbortsThroughTheHook) {
  for (const char* script : {"", "run 100\n", "pointer 10 400\nrun 0\n"}) {
    const ReplayRun run = RunScript(script);
    EXPECT_EQ(run.status, 0) << script;
    EXPECT_EQ(run.error, "") << script;
    EXPECT_EQ(run.console, kAborted) << script;
  }
}

TEST(Startup, FailedStartsSayWhyAndRunNothing) {
  ReplayFlags no_mouse;
  no_mouse.no_mouse = true;
  ReplayFlags no_display;
  no_display.no_display = true;
  const char* script = "shot never\n";

  const ReplayRun mouse = RunScript(script, no_mouse);
  EXPECT_EQ(mouse.status, kReplayStartFailed);
  EXPECT_EQ(mouse.console,
            "Veltrin starting...Unable to start Veltrin: No mouse.\n");
  EXPECT_TRUE(mouse.shots.empty());

  const ReplayRun display = RunScript(script, no_display);
  EXPECT_EQ(display.status, kReplayStartFailed);
  EXPECT_EQ(display.console,
            "Veltrin starting...Unable to start Veltrin: Can't select VGA "
            "display.\n");
  EXPECT_TRUE(display.shots.empty());
}

TEST(Startup, LeftPressOnExitEndsTheProgram) {
  const ReplayRun run = RunScript("pointer 620 25 left\nrun 10\nshot never\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console,
            "Veltrin starting...\nVeltrin finished, bye-bye.\n\n");
  EXPECT_TRUE(run.shots.empty());
}

TEST(Startup, DesktopAsStartedUp) {
  const ReplayRun run = RunScript("run 1\nshot s\n");
  const platform::Shot* shot = FindShot(run, "s");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(ShotPixel(*shot, 320, 240), 1);  // blue desktop
  EXPECT_EQ(ShotPixel(*shot, 639, 469), 1);
  EXPECT_EQ(ShotPixel(*shot, 300, 50), 0);   // black top edge of the bar
  EXPECT_EQ(ShotPixel(*shot, 300, 25), 3);   // cream inside of the bar
  EXPECT_EQ(ShotPixel(*shot, 361, 475), 1);  // right of the status line
  // The first pass compares against an all-zero pointer, so the status line
  // shows the pointer where the mouse driver starts it, mid-screen.
  EXPECT_TRUE(ScreensMatch(ScreenOf(*shot), StatusLine("320,240; "),
                           "startup-status", kStatusLine));
}

// Start-up registers the shell's Exit task, then the built-in list in its
// order: the list and the table agree.
TEST(Startup, TasksAreTheExitTaskThenTheBuiltInList) {
  RunScript("run 1\n");
  ASSERT_EQ(size_t{TheTaskTable.TaskCount}, 1 + std::size(kBuiltInApps));
  EXPECT_STREQ(TheTaskTable.slots[0].AppName, "Exit");
  for (size_t i = 0; i < std::size(kBuiltInApps); ++i) {
    EXPECT_STREQ(TheTaskTable.slots[i + 1].AppName, kBuiltInApps[i].name);
  }
}

// What a host is told of the run's end: the user's Exit, its own ending of
// it (here the script running out), or a start that failed.
TEST(Startup, RunDesktopSaysHowTheRunEnded) {
  struct Case {
    const char* script;
    bool no_mouse;
    bool no_display;
    DesktopEnding ending;
  };
  const Case cases[] = {
      {"pointer 620 25 left\nrun 10\n", false, false, DesktopEnding::kExited},
      {"run 10\n", false, false, DesktopEnding::kHostEnded},
      {"run 10\n", true, false, DesktopEnding::kStartFailed},
      {"run 10\n", false, true, DesktopEnding::kStartFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = platform::parse_script(c.script, "case");
    ASSERT_TRUE(std::holds_alternative<platform::Script>(parsed));
    platform::HeadlessBackend::Options options;
    options.no_mouse = c.no_mouse;
    options.no_display = c.no_display;
    platform::HeadlessBackend backend(std::get<platform::Script>(std::move(parsed)), options);
    EXPECT_EQ(RunDesktop(backend), c.ending);
    platform::install(nullptr);
  }
  ResetDesktopState();
}

TEST(Startup, StatusLineShowsPositionAndButtons) {
  struct Case {
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      {"pointer 5 7 left+right", "  5,  7; S A"},
      {"pointer 639 480", "639,480; "},
      {"pointer 0 1 middle", "  0,  1; M "},
      {"pointer 300 200 left+middle+right", "300,200; S M A"},
      {"pointer 45 300 right", " 45,300; A"},
      {"pointer 99 400 left+middle", " 99,400; S M "},
      // A release is a change: the line is repainted.
      {"pointer 300 300 left\npointer 300 300", "300,300; "},
  };
  for (const Case& c : cases) {
    const ReplayRun run = RunScript(std::string(c.script) + "\nshot s\n");
    ASSERT_EQ(run.shots.size(), 1u) << c.script;
    const platform::Shot& shot = run.shots[0];
    EXPECT_TRUE(ScreensMatch(ScreenOf(shot), StatusLine(c.text),
                             std::string("status-") + c.text, kStatusLine))
        << c.script;
    EXPECT_EQ(ShotPixel(shot, 361, 475), 1) << c.script;
    EXPECT_EQ(ShotPixel(shot, 200, 469), 1) << c.script;
  }
}

TEST(Startup, OnlyLeftOrRightGoingDownIsAPress) {
  // The Calculator's icon (x 560 to 599) opens its window on a press.
  struct Case {
    const char* script;
    bool press;
  };
  const Case cases[] = {
      {"pointer 560 25 left", true},
      {"pointer 599 25 right", true},
      {"pointer 560 50 left", true},
      {"pointer 560 25 middle", false},
      {"pointer 560 51 left", false},  // bare desktop above the bar
      {"pointer 300 300 left\npointer 560 25 left", false},  // held, moved
      {"pointer 300 300 left\npointer 560 25 left+right", true},
      {"pointer 560 25 middle\npointer 560 25 middle+left", true},
      {"pointer 300 300 left+right\npointer 560 25 left+right\n"
       "pointer 560 25 left",
       false},  // a release
      {"pointer 300 300 right\npointer 300 300\npointer 560 25", false},
  };
  for (const Case& c : cases) {
    const ReplayRun run = RunScript(std::string(c.script) + "\nshot s\n");
    ASSERT_EQ(run.shots.size(), 1u) << c.script;
    EXPECT_EQ(SomethingAboveTheBar(run.shots[0]), c.press) << c.script;
  }
}

TEST(Startup, KeysFlowWhileThePointerRests) {
  // Open the Calculator and give it the keyboard by a press on its display,
  // then type with the pointer still: every pass still reads a waiting key.
  const std::string opened =
      "pointer 560 25 left\npointer 560 25\n"
      "pointer 300 305 left\npointer 300 305\nrun 5\nshot before\n";
  const ReplayRun typed =
      RunScript(opened + "key 7\nrun 3\nkey 4\nrun 3\nshot after\n");
  const ReplayRun idle = RunScript(opened + "run 8\nshot after\n");
  ASSERT_EQ(typed.shots.size(), 2u);
  ASSERT_EQ(idle.shots.size(), 2u);
  EXPECT_TRUE(idle.shots[0].pixels == idle.shots[1].pixels);
  EXPECT_FALSE(typed.shots[0].pixels == typed.shots[1].pixels);
}

}  // namespace
