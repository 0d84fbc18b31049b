// The window side of the main loop on fixture tasks and windows: the status
// line's window text, what a press does on every part, the move and resize
// drags with their limits and final geometry, and key delivery.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "apps/diary.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/kit/png.h"
#include "hosts/kit/script.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "shell/window_side.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "hosts/headless/replay.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

struct Received {
  int task;
  Event event;
};

std::vector<Received> g_received;

// Fixture tasks record what they get, EV_REDRAW and EV_NULL left out: the
// window manager sends those whenever it draws.
template <int N>
int16_t Task(Event* event) {
  if (event->type != EV_REDRAW && event->type != EV_NULL) {
    g_received.push_back({N, *event});
  }
  return 1;
}

const Image kIcon[] = {1, 1, 0};

constexpr uint16_t kFullFlags =
    WF_TITLE | WF_RESERVED | WF_VSCROLL | WF_HSCROLL;

struct Limits {
  int16_t min_w = -1, min_h = 0, max_w = -1, max_h = 0;
};

Window MakeWindow(int16_t x, int16_t y, int16_t w, int16_t h, const char* title,
                  uint16_t flags = kFullFlags, Limits limits = {}) {
  return FixtureWindow(x, y, w, h, flags, title, limits.min_w, limits.min_h,
                       limits.max_w, limits.max_h);
}

// Names the images ScreensMatch leaves behind on a mismatch.
std::string Label() { return TestLabel("window_side"); }

// The screen the desktop would show with the open windows painted afresh,
// back to front, on a bare desktop: what every press and drag must leave.
Screen RepaintedScreen() {
  ScreenPaintDesktop();
  WindowRedrawAll();
  return CurrentScreen();
}

class WindowSideTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_received.clear();
    ScreenPaintDesktop();
  }

  // Replaces the fixture's input with a script, for drags: each pointer line
  // is what one pointer reading returns.
  void UseScript(const std::string& text) {
    auto parsed = platform::parse_script(text, "drag");
    ASSERT_TRUE(std::holds_alternative<platform::Script>(parsed))
        << std::get<std::string>(parsed);
    scripted_ = std::make_unique<platform::HeadlessBackend>(
        std::get<platform::Script>(std::move(parsed)),
        platform::HeadlessBackend::Options{});
    platform::install(scripted_.get());
    platform::mouse_reset();
    ASSERT_EQ(ScreenOpen(), 1);
    ScreenPaintDesktop();
  }

  // Registers task N and then its window, so the task owns the window.
  template <int N>
  static void Own(Window* window) {
    RegisterTask("Task", Task<N>, kIcon, 0);
    ASSERT_EQ(WindowRegister(window), 0);
  }

  // The press as the main loop hands it over, with `now` holding it.
  static int16_t Press(int16_t x, int16_t y, uint16_t buttons) {
    TheShell.now = PointerState{x, y, buttons};
    return WindowPress(x, y, buttons);
  }

  std::unique_ptr<platform::HeadlessBackend> scripted_;
};

// ---------------------------------------------------------------------------
// The status line's window text.

// A window with both scroll bars at (100, 100), 200 x 150, and controls 0 to
// 3 in a row on its work area: control 3 covers x 181..191, y 151..161.
class StatusTextTest : public WindowSideTest {
 protected:
  void SetUp() override {
    WindowSideTest::SetUp();
    pad_ = MakeWindow(100, 100, 200, 150, "Pad");
    Own<1>(&pad_);
    for (int16_t k = 0; k < 4; ++k) {
      ASSERT_EQ(ControlAdd(&pad_, static_cast<int16_t>(20 + 20 * k), 50, 10, 10,
                           0, "k", 0, 0),
                0);
    }
    ASSERT_EQ(WindowOpen(&pad_), 0);
  }
  Window pad_;
};

TEST_F(StatusTextTest, TitleAndPartLabelAtX120) {
  struct Case {
    int16_t x, y;
    const char* text;
  };
  const Case cases[] = {
      {116, 240, "Pad, back"},    {117, 240, "Pad, close"},
      {132, 240, "Pad, close"},   {133, 240, "Pad, title"},
      {290, 240, "Pad, toggle"},  {290, 218, "Pad, up"},
      {290, 132, "Pad, down"},    {290, 133, "Pad, vscroll"},
      {290, 116, "Pad, resize"},  {110, 110, "Pad, left"},
      {200, 110, "Pad, hscroll"}, {268, 110, "Pad, right"},
      {185, 155, "Pad, icon 3"},  {191, 161, "Pad, icon 3"},
      {150, 200, "Pad, work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrawBar(0, 470, 639, 10, 15);
    StatusWindowText(c.x, c.y);
    const Screen actual = CurrentScreen();
    DrawBar(0, 470, 639, 10, 15);
    DrawText(120, 478, 4, c.text);
    EXPECT_TRUE(ScreensMatch(actual, CurrentScreen(), Label()));
  }
}

TEST_F(StatusTextTest, NothingOverTheDesktop) {
  DrawBar(0, 470, 639, 10, 15);
  const Screen before = CurrentScreen();
  StatusWindowText(400, 300);
  StatusWindowText(99, 200);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, Label()));
}

TEST_F(StatusTextTest, LongestTitleKeepsItsLabel) {
  const char* title = "0123456789012345678901234567890";  // 31 characters
  std::snprintf(pad_.title, sizeof pad_.title, "%s", title);
  DrawBar(0, 470, 639, 10, 15);
  StatusWindowText(290, 133);
  const Screen actual = CurrentScreen();
  DrawBar(0, 470, 639, 10, 15);
  DrawText(120, 478, 4, (std::string(title) + ", vscroll").c_str());
  EXPECT_TRUE(ScreensMatch(actual, CurrentScreen(), Label()));
}

// ---------------------------------------------------------------------------
// Presses.

// Two overlapping windows: Back (task 1) at (100, 100, 200, 150), opened
// first, and Front (task 2) at (150, 150, 200, 150) in front of it. Front's
// left frame line crosses Back's work area at x 150.
class PressTest : public WindowSideTest {
 protected:
  void SetUp() override {
    WindowSideTest::SetUp();
    back_ = MakeWindow(100, 100, 200, 150, "Back");
    front_ = MakeWindow(150, 150, 200, 150, "Front");
    Own<1>(&back_);
    ASSERT_EQ(ControlAdd(&back_, 20, 50, 10, 10, 0, "k", 0, 0), 0);
    Own<2>(&front_);
    ASSERT_EQ(WindowOpen(&back_), 0);
    ASSERT_EQ(WindowOpen(&front_), 0);
    g_received.clear();
  }
  Window back_;
  Window front_;
};

TEST_F(PressTest, NoWindowUnderThePointerLeavesThePressAlone) {
  const Screen before = CurrentScreen();
  EXPECT_EQ(Press(500, 100, BUTTON_LEFT), 0);
  EXPECT_EQ(Press(320, 50, BUTTON_LEFT), 0);  // the icon bar's top line
  EXPECT_TRUE(g_received.empty());
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, Label()));
}

TEST_F(PressTest, WorkAreaClickGoesToTheOwnerWithControlAndAllButtons) {
  const uint16_t all = BUTTON_LEFT | BUTTON_MIDDLE | BUTTON_RIGHT;
  const Screen before = CurrentScreen();
  EXPECT_EQ(Press(125, 155, all), 1);  // Back's control 0, clear of Front
  EXPECT_EQ(Press(200, 200, BUTTON_RIGHT | BUTTON_MIDDLE), 1);  // Front's work
  ASSERT_EQ(g_received.size(), 2u);
  const Event& on_control = g_received[0].event;
  EXPECT_EQ(g_received[0].task, 1);
  EXPECT_EQ(on_control.type, EV_CLICK);
  EXPECT_EQ(on_control.x, 125);
  EXPECT_EQ(on_control.y, 155);
  EXPECT_EQ(on_control.buttons, all);
  EXPECT_EQ(on_control.window, &back_);
  EXPECT_EQ(on_control.control, 0);
  const Event& on_work = g_received[1].event;
  EXPECT_EQ(g_received[1].task, 2);
  EXPECT_EQ(on_work.buttons, BUTTON_RIGHT | BUTTON_MIDDLE);
  EXPECT_EQ(on_work.window, &front_);
  EXPECT_EQ(on_work.control, -1);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, Label()));
}

TEST_F(PressTest, CloseAsksTheOwnerAndLeavesTheWindowUp) {
  const Screen before = CurrentScreen();
  EXPECT_EQ(Press(175, 290, BUTTON_LEFT), 1);  // Front's close icon
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].task, 2);
  EXPECT_EQ(g_received[0].event.type, EV_CLOSE);
  EXPECT_EQ(g_received[0].event.window, &front_);
  EXPECT_EQ(TheWindowStack.stack[0].window, &front_);
  EXPECT_NE(front_.flags & WF_OPEN, 0);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, Label()));
}

TEST_F(PressTest, BackSendsTheFrontWindowBehindAndPaintsTheOtherOverIt) {
  EXPECT_EQ(PixelAt(150, 200), 0);  // Front's frame over Back's work area
  EXPECT_EQ(Press(155, 290, BUTTON_LEFT), 1);  // Front's back icon
  EXPECT_EQ(TheWindowStack.stack[0].window, &back_);
  EXPECT_EQ(TheWindowStack.stack[1].window, &front_);
  EXPECT_EQ(PixelAt(150, 200), 15);  // Back's work area now on top
  EXPECT_TRUE(g_received.empty());
  const Screen actual = CurrentScreen();
  EXPECT_TRUE(ScreensMatch(actual, RepaintedScreen(), Label()));
}

TEST_F(PressTest, ToggleAndScrollBarPartsDoNothing) {
  struct Case {
    const char* part;
    int16_t x, y;
  };
  // All on Front (x 150..350, y 150..300).
  const Case cases[] = {
      {"toggle", 340, 290}, {"up", 340, 270},   {"vscroll", 340, 230},
      {"down", 340, 175},   {"left", 160, 160}, {"hscroll", 250, 160},
      {"right", 320, 160},
  };
  const Screen before = CurrentScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(Press(c.x, c.y, BUTTON_LEFT), 1);
    EXPECT_EQ(Press(c.x, c.y, BUTTON_RIGHT), 1);
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(TheWindowStack.stack[0].window, &front_);
    EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, Label()));
  }
}

// A right press on a title bar with the left button up runs the drag loop
// once: the pointer did not move, so the window comes to the front in place.
TEST_F(PressTest, RightPressOnTitleRaisesAndRepaintsInPlace) {
  // The fixture's own input: the pointer stays where it is put.
  backend().set_pointer(140, 240, platform::kDeviceButtonRight);
  EXPECT_EQ(Press(140, 240, BUTTON_RIGHT), 1);  // Back's title bar
  EXPECT_EQ(TheWindowStack.stack[0].window, &back_);
  EXPECT_EQ(back_.x, 100);
  EXPECT_EQ(back_.y, 100);
  EXPECT_EQ(back_.w, 200);
  EXPECT_EQ(back_.h, 150);
  EXPECT_EQ(PixelAt(150, 200), 15);
  EXPECT_TRUE(g_received.empty());
  const Screen actual = CurrentScreen();
  EXPECT_TRUE(ScreensMatch(actual, RepaintedScreen(), Label()));
}

// ---------------------------------------------------------------------------
// Drags, driven by pointer readings from a script.

struct DragCase {
  const char* name;
  Window window;
  int16_t press_x, press_y;
  const char* script;  // the readings during the drag, release last
  int16_t x, y, w, h;  // the window's geometry after the drag
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class DragTest : public WindowSideTest,
                 public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, EndsWithTheGeometryAndNoOutlineLeft) {
  const DragCase& c = GetParam();
  // The trailing run keeps the script alive past the release.
  UseScript(std::string(c.script) + "run 100\n");
  Window window = c.window;
  Own<1>(&window);
  ASSERT_EQ(WindowOpen(&window), 0);
  g_received.clear();

  EXPECT_EQ(Press(c.press_x, c.press_y, BUTTON_LEFT), 1);

  EXPECT_EQ(window.x, c.x);
  EXPECT_EQ(window.y, c.y);
  EXPECT_EQ(window.w, c.w);
  EXPECT_EQ(window.h, c.h);
  // before holds the release, so the main loop sees no change of its own.
  EXPECT_EQ(TheShell.before.x, TheShell.now.x);
  EXPECT_EQ(TheShell.before.y, TheShell.now.y);
  EXPECT_EQ(TheShell.now.buttons & BUTTON_LEFT, 0);
  EXPECT_TRUE(g_received.empty());
  const Screen actual = CurrentScreen();
  EXPECT_TRUE(ScreensMatch(actual, RepaintedScreen(), Label()));
}

const Window kPad = MakeWindow(100, 100, 200, 150, "Pad");

// Pressed on the title bar at (200, 240) to move, on the resize icon at
// (290, 110) to resize.
const DragCase kDrags[] = {
    {"MoveHeldAtTheLeftEdgeThenBackAtOnce", kPad, 200, 240,
     "pointer 50 240 left\npointer 60 240 left\npointer 60 240\n", 10, 100, 200,
     150},
    {"MoveHeldAboveTheIconBar", kPad, 200, 240,
     "pointer 200 100 left\npointer 200 100\n", 100, 50, 200, 150},
    {"MoveHeldAtTheTop", kPad, 200, 240,
     "pointer 200 480 left\npointer 200 480\n", 100, 330, 200, 150},
    {"MoveHeldAtTheRightEdge", kPad, 200, 240,
     "pointer 600 240 left\npointer 600 240\n", 440, 100, 200, 150},
    {"MoveInSteps", kPad, 200, 240,
     "pointer 210 250 left\npointer 230 230 left\npointer 240 220 left\n"
     "pointer 240 220\n",
     140, 80, 200, 150},
    {"ResizeHeldAtTheIconBarKeepsTheTop", kPad, 290, 110,
     "pointer 290 20 left\npointer 290 20\n", 100, 50, 200, 200},
    {"ResizeStopsAtTheMaximumKeepingTheTop",
     MakeWindow(100, 100, 200, 150, "Pad", kFullFlags, {120, 120, 300, 170}),
     290, 110, "pointer 290 70 left\npointer 290 70\n", 100, 80, 200, 170},
    {"ResizeStopsAtTheMinimumKeepingTheTop",
     MakeWindow(100, 100, 200, 150, "Pad", kFullFlags, {160, 120, 640, 430}),
     290, 110, "pointer 50 400 left\npointer 50 400\n", 100, 130, 160, 120},
    // The copy ends 0 x 0 at the old top-left corner; the final draw grows
    // it to the decorations: 3 x 10 + 5 x 16 wide, 64 high.
    {"ResizeWithoutMinimumPastTheCornerGrowsToTheDecorations", kPad, 290, 110,
     "pointer 50 400 left\npointer 50 400\n", 100, 250, 110, 64},
    {"ResizePastTheRightEdgeIsMovedBackOnScreen",
     MakeWindow(400, 100, 200, 150, "Pad"), 590, 110,
     "pointer 639 110 left\npointer 639 110\n", 391, 100, 249, 150},
    // Past the icon bar and the screen's height limit in one step: the top
    // edge still stays at 440.
    {"ResizeTallWindowPastTheIconBarKeepsTheTop",
     MakeWindow(100, 200, 180, 240, "Pad"), 272, 208,
     "pointer 272 1 left\npointer 272 1\n", 100, 50, 180, 390},
    {"ResizeByManySteps", kPad, 290, 110,
     "pointer 300 100 left\npointer 320 90 left\npointer 330 80\n", 100, 70,
     240, 180},
};

INSTANTIATE_TEST_SUITE_P(Limits, DragTest, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(WindowSideTest, MoveBringsTheWindowToTheFront) {
  UseScript("pointer 190 240 left\npointer 190 240\nrun 100\n");
  Window back = MakeWindow(100, 100, 200, 150, "Back");
  Window front = MakeWindow(150, 150, 200, 150, "Front");
  Own<1>(&back);
  Own<2>(&front);
  ASSERT_EQ(WindowOpen(&back), 0);
  ASSERT_EQ(WindowOpen(&front), 0);
  EXPECT_EQ(Press(140, 240, BUTTON_LEFT), 1);  // Back's title bar
  EXPECT_EQ(TheWindowStack.stack[0].window, &back);
  EXPECT_EQ(back.x, 150);
  const Screen actual = CurrentScreen();
  EXPECT_TRUE(ScreensMatch(actual, RepaintedScreen(), Label()));
}

// A resize leaves the stack order alone, so the resized window is painted
// over the windows in front of it.
TEST_F(WindowSideTest, ResizeLeavesTheStackOrder) {
  UseScript("pointer 300 100 left\npointer 300 100\nrun 100\n");
  Window back = MakeWindow(100, 100, 200, 150, "Back");
  Window front = MakeWindow(150, 150, 200, 150, "Front");
  Own<1>(&back);
  Own<2>(&front);
  ASSERT_EQ(WindowOpen(&back), 0);
  ASSERT_EQ(WindowOpen(&front), 0);
  EXPECT_EQ(Press(290, 110, BUTTON_LEFT), 1);  // Back's resize icon
  EXPECT_EQ(TheWindowStack.stack[0].window, &front);
  EXPECT_EQ(TheWindowStack.stack[1].window, &back);
  EXPECT_EQ(back.w, 210);
  EXPECT_EQ(back.h, 160);
  EXPECT_EQ(PixelAt(150, 200), 15);  // Back's work area over Front's frame
}

// The outline follows the pointer while the window stays where it was; the
// shot is taken at the reading after the move, so it shows the outline at
// its new place.
TEST_F(WindowSideTest, OutlineShowsWhileDragging) {
  UseScript("pointer 150 200 left\nshot during\npointer 150 200\nrun 100\n");
  Window pad = MakeWindow(100, 100, 200, 150, "Pad");
  Own<1>(&pad);
  ASSERT_EQ(WindowOpen(&pad), 0);
  const Screen still = CurrentScreen();
  EXPECT_EQ(Press(200, 240, BUTTON_LEFT), 1);
  ASSERT_EQ(scripted_->shots().size(), 1u);
  const platform::Shot& during = scripted_->shots()[0];
  // The outline is the copy's rectangle (50, 60, 200, 150), dotted in XOR 2:
  // over the desktop its dots are 1 ^ 2 = 3, the gaps stay desktop.
  int dots = 0;
  for (int x = 50; x < 100; ++x) {
    const uint8_t top = ShotPixel(during, x, 210);
    const uint8_t bottom = ShotPixel(during, x, 60);
    EXPECT_TRUE(top == 1 || top == 3) << x;
    EXPECT_TRUE(bottom == 1 || bottom == 3) << x;
    dots += (top == 3) + (bottom == 3);
  }
  EXPECT_GE(dots, 40);
  for (int y = 60; y < 100; ++y) {
    const uint8_t left = ShotPixel(during, 50, y);
    EXPECT_TRUE(left == 1 || left == 3) << y;
  }
  // The window itself has not moved yet: above the outline it is as it was.
  EXPECT_TRUE(
      ScreensMatch(ScreenOf(during), still, Label(), Area{100, 211, 200, 39}));
  std::filesystem::create_directories(VELTRIN_TEST_OUTPUT_DIR);
  std::string error;
  EXPECT_TRUE(platform::write_indexed_png(
      std::string(VELTRIN_TEST_OUTPUT_DIR) + "/window_side-drag-outline.png",
      during.pixels.data(), platform::kScreenColumns, platform::kScreenRows,
      during.palette, platform::kPaletteSize, &error))
      << error;
}

// The real program: the Diary opened from its icon and moved by its title
// bar, with a shot while the outline is out (kept in the tests' output
// folder for a look).
TEST(WindowSideReplayTest, MoveOfTheDiary) {
  const ReplayRun run = run_replay_text(
      "pointer 480 20 left\n"  // Diary icon
      "pointer 480 20\n"
      "pointer 200 430 left\n"  // its title bar
      "pointer 250 380 left\n"
      "shot during\n"
      "pointer 250 380\n"
      "run 10\n"
      "shot after\n",
      ReplayFlags{},
      std::string(VELTRIN_TEST_OUTPUT_DIR) + "/window_side-diary",
      "diary-move");
  EXPECT_EQ(run.error, "");
  const platform::Shot* during = FindShot(run, "during");
  const platform::Shot* after = FindShot(run, "after");
  ASSERT_TRUE(during != nullptr && after != nullptr);
  // The Diary is at (100, 200), 180 x 240; the outline at (150, 150). Its
  // top edge right of the window and its right edge lie on the desktop.
  int dots = 0;
  for (int x = 281; x <= 330; ++x) {
    const uint8_t top = ShotPixel(*during, x, 390);
    EXPECT_TRUE(top == 1 || top == 3) << x;
    dots += top == 3;
  }
  for (int y = 150; y <= 199; ++y) {
    const uint8_t right = ShotPixel(*during, 330, y);
    EXPECT_TRUE(right == 1 || right == 3) << y;
    dots += right == 3;
  }
  EXPECT_GE(dots, 40);
  EXPECT_EQ(ShotPixel(*during, 100, 300), 0);  // its frame, not yet moved
  EXPECT_EQ(ShotPixel(*after, 150, 300), 0);   // the frame after the move
  EXPECT_EQ(ShotPixel(*after, 100, 300), 1);
  ASSERT_NE(DiaryWindow, nullptr);
  EXPECT_EQ(DiaryWindow->x, 150);
  EXPECT_EQ(DiaryWindow->y, 150);
  // The release was taken as known: the status line still shows the press.
  EXPECT_TRUE(ScreensMatch(ScreenOf(*after), ScreenOf(*during), Label(),
                           Area{0, 470, 639, 10}));
}

// Holding the left button from the bare desktop onto the Diary's close icon
// is no press; the right button going down there is, and closes it.
TEST(WindowSideReplayTest, RightPressWhileLeftHeldActsOnThePart) {
  const ReplayRun run = RunScript(
      "pointer 480 20 left\n"  // Diary icon
      "pointer 480 20\n"
      "pointer 400 300 left\n"  // bare desktop
      "pointer 125 430 left\n"  // onto the close icon, left still held
      "run 10\n"
      "shot held\n"
      "pointer 125 430 left+right\n"
      "pointer 125 430\n"
      "run 10\n"
      "shot closed\n");
  EXPECT_EQ(run.error, "");
  const platform::Shot* held = FindShot(run, "held");
  const platform::Shot* closed = FindShot(run, "closed");
  ASSERT_TRUE(held != nullptr && closed != nullptr);
  EXPECT_EQ(ShotPixel(*held, 100, 300), 0);    // the Diary's frame
  EXPECT_EQ(ShotPixel(*closed, 100, 300), 1);  // desktop again
  ASSERT_NE(DiaryWindow, nullptr);
  EXPECT_EQ(DiaryWindow->flags & WF_OPEN, 0);
}

// ---------------------------------------------------------------------------
// Keys.

TEST_F(WindowSideTest, KeyGoesToTheOwnerOfTheFocusedWindow) {
  Window one = MakeWindow(100, 100, 200, 150, "One");
  Window two = MakeWindow(150, 150, 200, 150, "Two");
  Own<1>(&one);
  Own<2>(&two);
  two.flags |= WF_FOCUS;  // focused, and not even open
  DeliverKey('a');
  DeliverKey(0);  // no key at all: nothing is sent
  DeliverKey(0x18C);
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].task, 2);
  EXPECT_EQ(g_received[0].event.type, EV_KEY);
  EXPECT_EQ(g_received[0].event.key, 'a');
  EXPECT_EQ(g_received[1].event.key, 0x18C);
}

TEST_F(WindowSideTest, KeyWithoutFocusIsDropped) {
  Window one = MakeWindow(100, 100, 200, 150, "One");
  Own<1>(&one);
  ASSERT_EQ(WindowOpen(&one), 0);
  g_received.clear();
  SharedEvent.type = EV_CLICK;
  SharedEvent.key = 99;
  DeliverKey('a');
  EXPECT_TRUE(g_received.empty());
  // Nothing was sent, so the shared record is as the last event left it.
  EXPECT_EQ(SharedEvent.type, EV_CLICK);
  EXPECT_EQ(SharedEvent.key, 99);
}

}  // namespace
