// The Exit task and the status screen: the handler's reaction to each
// button, the listings of the task table and the window stack with their
// reference numbers, and whole runs of the program pressing the Exit icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"
#include "res/resources.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "shell/exit_task.h"
#include "tasks/iconbar.h"
#include "tasks/refs.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "hosts/headless/replay.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

struct Line {
  int16_t x, y, colour;
  std::string text;
};

// A listing as it must look: each line drawn by the desktop's own text
// primitive on a bare blue screen.
void DrawLines(const std::vector<Line>& lines) {
  ScreenPaintDesktop();
  for (const Line& line : lines) {
    DrawText(line.x, line.y, line.colour, line.text.c_str());
  }
}

const std::vector<Line> kHeading = {
    {0, 470, 15, "VELTRIN STATUS... "},
    {440, 470, 14, "[press a key to continue]"},
};

std::vector<Line> operator+(std::vector<Line> a, const std::vector<Line>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The task section of the built-in desktop, at its fixed lines; handle
// numbers go out in print order, two per task.
const std::vector<Line> kBuiltInTasks = {
    {0, 430, 14, "Current tasks:"},
    {0, 415, 2, "   #   EvHandler  IconData   IPos  AppName"},
    {0, 405, 2, "   --------------------------------------"},
    {0, 395, 3, "    0  &00000001  &00000002   1    \"Exit\""},
    {0, 385, 3, "    1  &00000003  &00000004   2    \"Calculator\""},
    {0, 375, 3, "    2  &00000005  &00000006   3    \"Clock\""},
    {0, 365, 3, "    3  &00000007  &00000008   4    \"Diary\""},
    {0, 355, 3, "    4  &00000009  &0000000A   5    \"Notepad\""},
    {0, 345, 3, "    5  &0000000B  &0000000C  -1    \"Filer\""},
};

std::vector<Line> WindowSection(const std::vector<Line>& rows) {
  return std::vector<Line>{
             {0, 295, 14, "Current window stack:"},
             {0, 280, 2, "   #   Handle     Owner      Title"},
             {0, 270, 2, "   --------------------------------------"},
         } +
         rows;
}

// ---------------------------------------------------------------------------
// Reference numbers.

TEST(RefNumberTest, HandlesInFirstPrintOrderStableUntilReset) {
  RefNumbersReset();
  int a = 0, b = 0;
  EXPECT_EQ(RefNumber(nullptr), 0ul);
  EXPECT_EQ(RefNumber(ICON_BAR_WINDOW), 0xFFFFFFFEul);
  EXPECT_EQ(RefNumber(&a), 1ul);
  EXPECT_EQ(RefNumber(&b), 2ul);
  EXPECT_EQ(RefNumber(&a), 1ul);
  EXPECT_EQ(RefNumber(ICON_BAR_WINDOW), 0xFFFFFFFEul);
  RefNumbersReset();
  EXPECT_EQ(RefNumber(&b), 1ul);
  RefNumbersReset();
}

TEST(RefNumberTest, FullTableFallsBackToTheAddress) {
  RefNumbersReset();
  static char bytes[400];
  unsigned long last = 0;
  for (char& byte : bytes) last = RefNumber(&byte);
  const auto low32 = [](const void* p) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p) &
                                      0xFFFFFFFFu);
  };
  EXPECT_EQ(last, low32(&bytes[399]));
  EXPECT_EQ(RefNumber(&bytes[0]), 1ul);     // numbered ones keep theirs
  EXPECT_EQ(RefNumber(&bytes[399]), last);  // and so does an address
  RefNumbersReset();
}

// ---------------------------------------------------------------------------
// The handler and the status screen on fixture tasks and windows.

int16_t OtherTask(Event* /*event*/) { return 1; }

Window MakeWindow(int16_t x, int16_t y, int16_t w, int16_t h, const char* title,
                  int16_t min_w, int16_t min_h, int16_t max_w, int16_t max_h) {
  return FixtureWindow(x, y, w, h, WF_TITLE | WF_RESERVED, title, min_w, min_h,
                       max_w, max_h);
}

class ExitTaskTest : public DesktopTest {
 protected:
  // A screen that the status screen's repaint could not leave as it is.
  static Screen Marked() {
    ScreenPaintDesktop();
    DrawBar(300, 300, 40, 40, 5);
    return CurrentScreen();
  }
  static void Click(int16_t type, Window* window, uint16_t buttons) {
    SharedEvent.type = type;
    SharedEvent.window = window;
    SharedEvent.buttons = buttons;
    EXPECT_EQ(ExitEvHandler(&SharedEvent), 1);
  }
};

TEST_F(ExitTaskTest, RegistersAsExitAtTheRightEnd) {
  EXPECT_EQ(ExitInit(), 1);
  EXPECT_STREQ(TheTaskTable.slots[0].AppName, "Exit");
  EXPECT_EQ(TheTaskTable.slots[0].EvHandler, ExitEvHandler);
  EXPECT_EQ(TheTaskTable.slots[0].IconData, ExitIcon);
  EXPECT_EQ(TheTaskTable.slots[0].IPos, 1);
  EXPECT_EQ(ExitInit(), 0);
}

// A key waits throughout, so a status screen shown by mistake cannot hang
// the test; it would repaint the marked screen.
TEST_F(ExitTaskTest, IgnoresEverythingButLeftAndRightClicksOnItsIcon) {
  Window window = MakeWindow(100, 100, 100, 100, "W", -1, 0, -1, 0);
  struct Case {
    const char* name;
    int16_t type;
    Window* window;
    uint16_t buttons;
  };
  const uint16_t both = BUTTON_LEFT | BUTTON_RIGHT;
  const Case cases[] = {
      {"null", EV_NULL, ICON_BAR_WINDOW, both},
      {"redraw", EV_REDRAW, ICON_BAR_WINDOW, both},
      {"close", EV_CLOSE, ICON_BAR_WINDOW, both},
      {"key", EV_KEY, ICON_BAR_WINDOW, both},
      {"click on a window", EV_CLICK, &window, both},
      {"click with no window", EV_CLICK, nullptr, both},
      {"middle button", EV_CLICK, ICON_BAR_WINDOW, BUTTON_MIDDLE},
      {"no button", EV_CLICK, ICON_BAR_WINDOW, 0},
  };
  backend().push_key_bytes({'k'});
  const Screen marked = Marked();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.type, c.window, c.buttons);
    EXPECT_EQ(TheShell.QuitRequested, 0);
    EXPECT_TRUE(ScreensMatch(CurrentScreen(), marked, "shell_exit-ignored"));
  }
  EXPECT_EQ(ExitEvHandler(nullptr), 1);
  EXPECT_TRUE(platform::key_waiting());
}

TEST_F(ExitTaskTest, LeftAsksToQuitWithoutTheStatusScreen) {
  backend().push_key_bytes({'k'});
  const Screen marked = Marked();
  Click(EV_CLICK, ICON_BAR_WINDOW, BUTTON_LEFT | BUTTON_MIDDLE);
  EXPECT_EQ(TheShell.QuitRequested, 1);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), marked, "shell_exit-left"));
  Click(EV_CLICK, ICON_BAR_WINDOW, BUTTON_LEFT);
  EXPECT_EQ(TheShell.QuitRequested, 1);
}

// The status screen ends as soon as a key waits, leaves it waiting, and
// repaints the desktop, the bar and the open windows with the pointer level
// back where it was.
TEST_F(ExitTaskTest, RightShowsTheStatusScreenUntilAKeyWaits) {
  ASSERT_EQ(ExitInit(), 1);
  Window window = MakeWindow(100, 100, 200, 150, "Pad", -1, 0, -1, 0);
  ASSERT_EQ(WindowRegister(&window), 0);
  ASSERT_EQ(WindowOpen(&window), 0);
  platform::mouse_show();
  const int level = platform::mouse_level();
  backend().push_key_bytes({'k'});
  Marked();
  Click(EV_CLICK, ICON_BAR_WINDOW, BUTTON_RIGHT | BUTTON_LEFT);
  EXPECT_EQ(TheShell.QuitRequested, 1);
  EXPECT_EQ(platform::mouse_level(), level);
  ASSERT_TRUE(platform::key_waiting());
  EXPECT_EQ(ReadKey(), 'k');
  const Screen actual = CurrentScreen();
  RedrawDesktop();
  WindowRedrawAll();
  EXPECT_TRUE(ScreensMatch(actual, CurrentScreen(), "shell_exit-repainted"));
}

TEST_F(ExitTaskTest, ListingsOfTasksAndWindows) {
  RegisterTask("Exit", ExitEvHandler, ExitIcon, 0);
  RegisterTask("A name of fifteen", OtherTask, nullptr, 1);
  // Fixed size whatever the maximum says; then one with limits, whose title
  // has lost its terminator.
  Window fixed = MakeWindow(10, 60, 100, 80, "Fixed", -1, 0, 300, 200);
  Window limited = MakeWindow(200, 100, 200, 150, "", 120, 100, 400, 300);
  ASSERT_EQ(WindowRegister(&fixed), 0);
  ASSERT_EQ(WindowRegister(&limited), 0);
  ASSERT_EQ(WindowOpen(&fixed), 0);
  ASSERT_EQ(WindowOpen(&limited), 0);
  std::memset(limited.title, 'T', sizeof limited.title);

  ScreenPaintDesktop();
  EXPECT_EQ(ListTasks(430), 375);
  EXPECT_EQ(ListWindows(325), 250);
  const Screen actual = CurrentScreen();
  const std::string t31(31, 'T');
  DrawLines({
      {0, 430, 14, "Current tasks:"},
      {0, 415, 2, "   #   EvHandler  IconData   IPos  AppName"},
      {0, 405, 2, "   --------------------------------------"},
      {0, 395, 3, "    0  &00000001  &00000002   1    \"Exit\""},
      {0, 385, 3, "    1  &00000003  &00000000  -1    \"A name of fifte\""},
      {0, 325, 14, "Current window stack:"},
      {0, 310, 2, "   #   Handle     Owner      Title"},
      {0, 300, 2, "   --------------------------------------"},
      {0, 290, 3, "    0  &00000004  &00000003  \"" + t31 + "\""},
      {0, 280, 3,
       "       (at 200x100, is 200x150 (< 120x100, > 400x300); "
       "B=&00000000, C=&00000000))"},
      {0, 270, 3, "    1  &00000005  &00000003  \"Fixed\""},
      {0, 260, 3,
       "       (at 10x60, is 100x80 (fixed size); B=&00000000, C=&00000000)"},
  });
  EXPECT_TRUE(ScreensMatch(actual, CurrentScreen(), "shell_exit-listings"));
}

TEST_F(ExitTaskTest, ListingOfNoWindowsAndOfMoreThanTheScreenHolds) {
  ScreenPaintDesktop();
  EXPECT_EQ(ListWindows(295), 250);
  const Screen actual = CurrentScreen();
  DrawLines(WindowSection({{0, 260, 3, "   - no windows currently open -"}}));
  EXPECT_TRUE(ScreensMatch(actual, CurrentScreen(), "shell_exit-no-windows"));

  // Sixteen windows run off the bottom of the screen and are clipped there.
  RegisterTask("Many", OtherTask, nullptr, 0);
  static Window windows[WINDOW_SLOTS];
  for (Window& window : windows) {
    window = MakeWindow(300, 300, 50, 50, "M", -1, 0, -1, 0);
    ASSERT_EQ(WindowRegister(&window), 0);
    ASSERT_EQ(WindowOpen(&window), 0);
  }
  ScreenPaintDesktop();
  EXPECT_EQ(ListWindows(295), 295 - 35 - 16 * 20);
}

// ---------------------------------------------------------------------------
// Whole runs of the program, pressing the Exit icon (x 600..639 of the bar).
// Each run keeps its shots in the tests' output folder, for a person to look
// at.

ReplayRun RunKept(const std::string& name, std::string_view script) {
  ReplayRun run = run_replay_text(
      script, ReplayFlags{},
      std::string(VELTRIN_TEST_OUTPUT_DIR) + "/shell_exit-" + name, name);
  EXPECT_EQ(run.error, "");
  return run;
}

Screen ShotScreen(const ReplayRun& run, std::string_view name) {
  const platform::Shot* shot = FindShot(run, name);
  return shot != nullptr ? ScreenOf(*shot) : Screen{};
}

Screen Listing(const std::vector<Line>& lines) {
  return DrawnScreen([&] { DrawLines(lines); });
}

// Below the status line, which is painted again only at the next change.
constexpr Area kBelowStatusLine{0, 1, 639, 468};

constexpr char kFarewell[] =
    "Veltrin starting...\nVeltrin finished, bye-bye.\n\n";
constexpr char kAborted[] =
    "Veltrin starting...\nVeltrin was aborted, whoopsie!\n\n";

TEST(ExitRunTest, LeftPressEndsTheProgramAtTheEndOfThatPass) {
  const ReplayRun run = RunKept("left",
                                "pointer 300 300\n"
                                "pointer 639 1 left\n"
                                "pointer 639 1\n"
                                "run 100\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kFarewell);
}

TEST(ExitRunTest, MiddlePressDoesNothing) {
  const ReplayRun run = RunKept("middle",
                                "pointer 620 20\n"
                                "run 10\n"
                                "shot before\n"
                                "pointer 620 20 middle\n"
                                "run 10\n"
                                "pointer 620 20\n"
                                "run 10\n"
                                "shot after\n");
  EXPECT_EQ(run.console, kAborted);  // still running when the script ran out
  EXPECT_TRUE(ScreensMatch(ShotScreen(run, "after"), ShotScreen(run, "before"),
                           "shell_exit-middle"));
}

// With no window open, the status screen lists the six tasks and says so;
// the key that ends it reaches no one, and the desktop comes back.
TEST(ExitRunTest, RightPressShowsTheStatusScreenWithNoWindows) {
  const ReplayRun run = RunKept("right",
                                "pointer 620 20\n"
                                "run 10\n"
                                "shot before\n"
                                "pointer 620 20 right\n"
                                "shot status\n"
                                "text x\n"
                                "pointer 620 20\n"
                                "run 10\n"
                                "shot after\n");
  EXPECT_EQ(run.console, kAborted);
  EXPECT_TRUE(ScreensMatch(
      ShotScreen(run, "status"),
      Listing(kHeading + kBuiltInTasks +
              WindowSection({{0, 260, 3, "   - no windows currently open -"}})),
      "shell_exit-right-status"));
  EXPECT_TRUE(ScreensMatch(ShotScreen(run, "after"), ShotScreen(run, "before"),
                           "shell_exit-right-after", kBelowStatusLine));
}

// The Calculator is opened and given the focus, the Notepad opened in front
// of it; the status screen lists both, and the key that ends it is then
// typed into the Calculator.
TEST(ExitRunTest, RightPressListsTheWindowsAndTheKeyIsThenDelivered) {
  const ReplayRun run = RunKept("windows",
                                "pointer 560 20 left\n"  // Calculator icon
                                "pointer 560 20\n"
                                "pointer 300 310 left\n"  // display: focus
                                "pointer 300 310\n"
                                "pointer 440 20 left\n"  // Notepad icon
                                "pointer 440 20\n"
                                "run 10\n"
                                "shot before\n"
                                "pointer 620 20 right\n"
                                "shot status\n"
                                "text 7\n"
                                "pointer 620 20\n"
                                "run 10\n"
                                "shot after\n");
  EXPECT_EQ(run.console, kAborted);
  EXPECT_TRUE(ScreensMatch(
      ShotScreen(run, "status"),
      Listing(kHeading + kBuiltInTasks +
              WindowSection({
                  {0, 260, 3, "    0  &0000000D  &00000009  \"Note-Pad\""},
                  {0, 250, 3,
                   "       (at 200x180, is 240x120 (< 160x120, > 640x430); "
                   "B=&00000000, C=&00000000))"},
                  {0, 240, 3, "    1  &0000000E  &00000003  \"\""},
                  {0, 230, 3,
                   "       (at 263x136, is 113x207 (fixed size); "
                   "B=&0000000F, C=&00000010)"},
              })),
      "shell_exit-windows-status"));

  // The desktop is back as it was, but for the Calculator's display strip
  // (x 272..367, y 295..320), which now shows the key typed.
  const Screen after = ShotScreen(run, "after");
  const Screen before = ShotScreen(run, "before");
  const Area around_strip[] = {{0, 1, 639, 293},
                               {0, 321, 639, 148},
                               {0, 294, 271, 27},
                               {368, 294, 271, 27}};
  for (const Area& area : around_strip) {
    EXPECT_TRUE(ScreensMatch(after, before, "shell_exit-windows-after", area));
  }
  const Screen seven = DrawnScreen([] {
    DrawBar(340, 300, 20, 15, 15);
    DrawText(348, 311, 0, "7");
  });
  EXPECT_TRUE(ScreensMatch(after, seven, "shell_exit-windows-seven",
                           Area{348, 304, 7, 7}));
}

TEST(ExitRunTest, LeftAndRightTogetherShowTheStatusScreenThenEnd) {
  const ReplayRun run = RunKept("both",
                                "pointer 620 20 left+right\n"
                                "shot status\n"
                                "text x\n"
                                "run 100\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kFarewell);
  EXPECT_TRUE(ScreensMatch(
      ShotScreen(run, "status"),
      Listing(kHeading + kBuiltInTasks +
              WindowSection({{0, 260, 3, "   - no windows currently open -"}})),
      "shell_exit-both-status"));
}

}  // namespace
