// What the screen shows agrees with the window stack: every repaint that
// draws a window out of turn draws again each window in front of it that it
// may have covered, so the picture equals the stack repainted whole, back
// to front. Two sessions through the real program, then a table of small
// arrangements on the stack's own operations.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "apps/clock.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"

namespace {

// Opens the Calculator, the Clock, the Diary and the Notepad from their
// icons, in that order: the Notepad in front, the Calculator last.
constexpr char kOpenFour[] = R"(run 4
pointer 580 25 left
pointer 580 25
pointer 540 25 left
pointer 540 25
pointer 500 25 left
pointer 500 25
pointer 460 25 left
pointer 460 25
run 4
)";

// The status screen and back repaints the desktop and every window, back
// to front: the picture to compare with.
constexpr char kStatusAndBack[] = R"(run 4
shot session
pointer 620 25 right
key Space
pointer 620 25
run 10
shot repainted
)";

// Below the status line, which is painted over whatever lies under it.
constexpr Area kBelowStatusLine{0, 1, 639, 468};

struct Session {
  const char* name;
  const char* steps;
};

const Session kSessions[] = {
    // The Notepad dragged by its title down to the icon bar, then its
    // resize icon dragged to the right edge: the repaint of its old place
    // draws the Calculator, which the Diary's scroll bar lies over.
    {"NotepadDownThenWider", R"(pointer 320 292 left
pointer 320 25 left
pointer 320 25
run 4
pointer 432 58 left
pointer 639 58 left
pointer 639 58
)"},
    // The Notepad dragged down onto the icon bar's top row, then closed:
    // its erase leaves that row to the bar.
    {"NotepadOnTheBarClosed", R"(pointer 320 292 left
pointer 320 25 left
pointer 320 25
run 4
pointer 222 165 left
pointer 222 165
run 4
)"},
    // A click on the Calculator's display where it shows between the Diary
    // and the Notepad gives it the keyboard and draws it in place.
    {"CalculatorFocusedBetweenTwo", R"(pointer 320 310 left
pointer 320 310
run 4
text 7
run 10
)"},
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class RepaintSession : public ::testing::TestWithParam<Session> {};

TEST_P(RepaintSession, ScreenEqualsTheStackRepaintedWhole) {
  const Session& session = GetParam();
  ReplayFlags flags;
  flags.check = true;  // the picture check at every pointer read as well
  const std::string script =
      std::string(kOpenFour) + session.steps + kStatusAndBack;
  const ReplayRun run = RunScript(script, flags);
  ASSERT_EQ(run.status, 0) << run.error;
  const platform::Shot* shown = FindShot(run, "session");
  const platform::Shot* whole = FindShot(run, "repainted");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(ScreensMatch(ScreenOf(*shown), ScreenOf(*whole),
                           std::string("RepaintSession-") + session.name,
                           kBelowStatusLine));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RepaintSession, ::testing::ValuesIn(kSessions),
    [](const ::testing::TestParamInfo<Session>& param) {
      return std::string(param.param.name);
    });

// The table: windows A, B, C (and D) where A overlaps B and B overlaps C
// but A does not overlap C, stacked in both orders, and one trigger.

std::vector<char> g_drawn;

template <char Name>
int16_t Logged(Event* event) {
  if (event->type == EV_REDRAW) g_drawn.push_back(Name);
  return 1;
}

// The Clock's own window, logged, painting its face as the Clock does.
int16_t LoggedClock(Event* event) {
  if (event->type == EV_REDRAW) g_drawn.push_back('K');
  return ClockEvHandler(event);
}

enum class Trigger {
  kClose,     // WindowClose, as the close icon's owner does
  kBack,      // the back icon: WindowToBack, then WindowRedrawOverlapping
  kRaise,     // a title-bar click: raised, given the same geometry
  kResize,    // a resize drag of the window where it stands
  kFocus,     // WindowFocus, as a click on the Calculator's face
  kClockTick  // the Clock's idle event once the second has changed
};

struct Rect {
  int16_t x, y, w, h;
};

struct Arrangement {
  const char* name;
  const char* open_order;  // back to front: the last opened is in front
  Trigger trigger;
  char target;
  Rect resized_to;       // for kResize
  const char* expected;  // the windows drawn, in order
  // The resized window lies behind others and is drawn over them until
  // they are next drawn: the picture is the whole repaint with it on top.
  bool resized_behind;
};

// A overlaps B, B overlaps C, A does not reach C; D lies apart from all.
// K is the Clock's window where the Clock puts it, with L and M chained in
// front of it the same way. Each window's owner logs its drawing.
struct TableWindow {
  char name;
  Rect rect;
  EvHandler owner;
};

const TableWindow kTableWindows[] = {
    {'A', {100, 100, 100, 100}, Logged<'A'>},
    {'B', {180, 150, 100, 100}, Logged<'B'>},
    {'C', {260, 200, 100, 100}, Logged<'C'>},
    {'D', {420, 60, 60, 60}, Logged<'D'>},
    {'K', {540, 330, 100, 150}, LoggedClock},
    {'L', {450, 250, 100, 100}, Logged<'L'>},
    {'M', {380, 180, 80, 80}, Logged<'M'>},
};

const TableWindow* TableWindowOf(char name) {
  for (const TableWindow& window : kTableWindows) {
    if (window.name == name) return &window;
  }
  return nullptr;
}

const Arrangement kArrangements[] = {
    // Closing A draws B, which C in front of it overlaps.
    {"CloseBehindChainFront", "ABC", Trigger::kClose, 'A', {}, "BC", false},
    {"CloseChainBackToFront", "CBA", Trigger::kClose, 'A', {}, "B", false},
    {"CloseMiddleOfFour", "DCAB", Trigger::kClose, 'B', {}, "CA", false},
    // The back icon on A: B is drawn over it, then C over B.
    {"BackChainFront", "BCA", Trigger::kBack, 'A', {}, "BC", false},
    {"BackChainBack", "CBA", Trigger::kBack, 'A', {}, "B", false},
    {"BackOfFour", "DABC", Trigger::kBack, 'C', {}, "B", false},
    // A title click raises A without moving it: its old place is repainted
    // (B, then C in front of B), then A in front.
    {"RaiseFromBehindChain", "ABC", Trigger::kRaise, 'A', {}, "BCA", false},
    {"RaiseChainFront", "CBA", Trigger::kRaise, 'A', {}, "BA", false},
    {"RaiseMiddle", "DBCA", Trigger::kRaise, 'B', {}, "CAB", false},
    // The front window made smaller: its old place repainted through the
    // chain, then the window drawn.
    {"ResizeFrontSmaller", "CBA", Trigger::kResize, 'A', {100, 100, 40, 40},
     "BA", false},
    {"ResizeFrontOverChain", "BCA", Trigger::kResize, 'A', {100, 100, 40, 40},
     "BCA", false},
    // Resized behind others: painted over them until they are next drawn.
    {"ResizeBehindOverFront", "BCA", Trigger::kResize, 'B',
     {180, 150, 150, 120}, "CAB", true},
    // Focus draws A in place, then B and C in front of it.
    {"FocusBehindChain", "ABC", Trigger::kFocus, 'A', {}, "ABC", false},
    {"FocusBackOfChain", "CBA", Trigger::kFocus, 'C', {}, "CBA", false},
    {"FocusFrontOfFour", "DABC", Trigger::kFocus, 'C', {}, "C", false},
    // The Clock's tick draws it, then L over it and M over L.
    {"ClockTickBehindChain", "KLM", Trigger::kClockTick, 'K', {}, "KLM",
     false},
    {"ClockTickChainOtherOrder", "MLK", Trigger::kClockTick, 'K', {}, "K",
     false},
    {"ClockTickOfFour", "DKLM", Trigger::kClockTick, 'K', {}, "KLM", false},
};

void PrintTo(const Arrangement& a, std::ostream* out) { *out << a.name; }

class RepaintTable : public DesktopTest,
                     public ::testing::WithParamInterface<Arrangement> {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_drawn.clear();
    ScreenPaintDesktop();
  }

  Window* Of(char name) { return &windows_[name - 'A']; }

  void Open(const char* order) {
    for (const char* p = order; *p != '\0'; ++p) {
      const char name = *p;
      const TableWindow* table = TableWindowOf(name);
      ASSERT_NE(table, nullptr) << name;
      const Rect r = table->rect;
      const char title[2] = {name, '\0'};
      *Of(name) = FixtureWindow(r.x, r.y, r.w, r.h, WF_TITLE | WF_RESERVED,
                                title);
      ASSERT_EQ(RegisterTask(title, table->owner, nullptr, 0), 1);
      if (name == 'K') {
        Of(name)->flags |= WF_NO_FILL;
        TheClock.window = Of(name);
      }
      ASSERT_EQ(WindowRegister(Of(name)), 0);
      ASSERT_EQ(WindowOpen(Of(name)), 0);
    }
  }

  void Run(const Arrangement& a) {
    Window* target = Of(a.target);
    switch (a.trigger) {
      case Trigger::kClose:
        WindowClose(target);
        break;
      case Trigger::kBack:
        WindowToBack(target);
        WindowRedrawOverlapping(target);
        break;
      case Trigger::kRaise: {
        const Window same = *target;
        WindowToFront(target);
        WindowSetGeometry(target, &same);
        break;
      }
      case Trigger::kResize: {
        Window source = *target;
        source.x = a.resized_to.x;
        source.y = a.resized_to.y;
        source.w = a.resized_to.w;
        source.h = a.resized_to.h;
        WindowSetGeometry(target, &source);
        break;
      }
      case Trigger::kFocus:
        WindowFocus(target);
        break;
      case Trigger::kClockTick:
        backend().set_clock({12, 0, 1, 0}, {2000, 1, 1});
        ClockTick();
        break;
    }
  }

  static std::vector<uint8_t> Pixels() {
    const uint8_t* p = platform::gfx().pixels();
    return std::vector<uint8_t>(p, p + platform::kScreenRows *
                                           platform::kScreenColumns);
  }

  Window windows_[13] = {};
};

Screen ScreenFrom(const std::vector<uint8_t>& pixels) {
  Screen screen;
  screen.pixels = pixels;
  std::memcpy(screen.palette, platform::gfx().palette(),
              sizeof screen.palette);
  return screen;
}

TEST_P(RepaintTable, DrawsTheCoveredWindowsAndEndsAsAWholeRepaint) {
  const Arrangement& a = GetParam();
  Open(a.open_order);
  // The Clock has shown 12:00:00; its tick comes with the next second.
  if (TheClock.window != nullptr) {
    backend().set_clock({12, 0, 0, 0}, {2000, 1, 1});
    WindowDraw(TheClock.window);
  }
  g_drawn.clear();

  Run(a);
  EXPECT_EQ(std::string(g_drawn.begin(), g_drawn.end()), a.expected);
  const bool tracked = TheRepaintState.resized_over[0] == Of(a.target);
  EXPECT_EQ(tracked, a.resized_behind);

  const std::vector<uint8_t> shown = Pixels();
  ScreenPaintDesktop();
  WindowRedrawAll();
  if (a.resized_behind) WindowDraw(Of(a.target));
  EXPECT_TRUE(ScreensMatch(ScreenFrom(shown), ScreenFrom(Pixels()),
                           std::string("RepaintTable-") + a.name));
  // The whole repaint leaves nothing tracked.
  EXPECT_EQ(TheRepaintState.resized_over[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, RepaintTable, ::testing::ValuesIn(kArrangements),
    [](const ::testing::TestParamInfo<Arrangement>& param) {
      return std::string(param.param.name);
    });

}  // namespace
