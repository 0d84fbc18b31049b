// The window stack and registry: order through open, close, front and back,
// lookups by point, owner and focus, the overlap rule and the order in which
// the repaint operations draw windows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/screen.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"

namespace {

struct Record {
  int task;
  int16_t type;
  Window* window;
};

std::vector<Record> g_log;

template <int N>
int16_t Task(Event* event) {
  g_log.push_back({N, event->type, event->window});
  return 1;
}

Window MakeWindow(int16_t x, int16_t y, int16_t w, int16_t h,
                  const char* title = "W") {
  return FixtureWindow(x, y, w, h, WF_TITLE | WF_RESERVED, title);
}

// Open windows front first; fails the test if the stack has a gap.
std::vector<Window*> StackOrder() {
  std::vector<Window*> order;
  bool ended = false;
  for (const WindowSlot& slot : TheWindowStack.stack) {
    if (slot.window == nullptr) {
      ended = true;
      continue;
    }
    EXPECT_FALSE(ended) << "gap in the stack";
    EXPECT_EQ(slot.owner, WindowOwner(slot.window)) << "owner copy";
    order.push_back(slot.window);
  }
  return order;
}

std::vector<Window*> RedrawOrder() {
  std::vector<Window*> order;
  for (const Record& r : g_log) {
    if (r.type == EV_REDRAW) order.push_back(r.window);
  }
  return order;
}

class StackTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_log.clear();
    ScreenPaintDesktop();
  }

  // Each window gets a task of its own, registered just before it.
  void RegisterThree() {
    ASSERT_EQ(RegisterTask("P", Task<0>, nullptr, 0), 1);
    ASSERT_EQ(WindowRegister(&p_), 0);
    ASSERT_EQ(RegisterTask("Q", Task<1>, nullptr, 0), 1);
    ASSERT_EQ(WindowRegister(&q_), 0);
    ASSERT_EQ(RegisterTask("R", Task<2>, nullptr, 0), 1);
    ASSERT_EQ(WindowRegister(&r_), 0);
  }
  void OpenThree() {
    RegisterThree();
    ASSERT_EQ(WindowOpen(&p_), 0);
    ASSERT_EQ(WindowOpen(&q_), 0);
    ASSERT_EQ(WindowOpen(&r_), 0);
    g_log.clear();
  }

  // P and Q overlap; R lies apart.
  Window p_ = MakeWindow(100, 100, 200, 150, "P");
  Window q_ = MakeWindow(200, 150, 200, 150, "Q");
  Window r_ = MakeWindow(450, 300, 100, 100, "R");
};

using V = std::vector<Window*>;

TEST_F(StackTest, RegisterRecordsCurrentTaskAndNormalises) {
  Window loose = MakeWindow(-10, 0, 10, 10);
  EXPECT_EQ(WindowRegister(&loose), 0);  // no task current: no owner
  EXPECT_EQ(WindowOwner(&loose), nullptr);
  EXPECT_EQ(loose.x, 0);
  EXPECT_EQ(loose.y, 50);
  EXPECT_EQ(loose.frame_colour, 0);

  RegisterThree();
  EXPECT_EQ(WindowOwner(&p_), &Task<0>);
  EXPECT_EQ(WindowOwner(&r_), &Task<2>);
  EXPECT_EQ(TheWindowStack.registered_count, 4);
  EXPECT_TRUE(StackOrder().empty());
  EXPECT_TRUE(g_log.empty());

  // A second registration adds an entry; lookups find the first.
  ASSERT_EQ(RegisterTask("S", Task<3>, nullptr, 0), 1);
  EXPECT_EQ(WindowRegister(&p_), 0);
  EXPECT_EQ(WindowOwner(&p_), &Task<0>);
  Window stranger = MakeWindow(0, 100, 10, 10);
  EXPECT_EQ(WindowOwner(&stranger), nullptr);
}

TEST_F(StackTest, RegistryHoldsSixteen) {
  Window windows[WINDOW_SLOTS + 1];
  for (Window& win : windows) win = MakeWindow(-5, 100, 50, 50);
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    EXPECT_EQ(WindowRegister(&windows[i]), 0);
  }
  EXPECT_EQ(WindowRegister(&windows[WINDOW_SLOTS]), 2);
  EXPECT_EQ(TheWindowStack.registered_count, WINDOW_SLOTS);
  EXPECT_EQ(windows[WINDOW_SLOTS].x, -5);  // not normalised
}

TEST_F(StackTest, OpenFrontBackOrder) {
  RegisterThree();
  EXPECT_EQ(WindowOpen(&p_), 0);
  EXPECT_TRUE(p_.flags & WF_OPEN);
  EXPECT_EQ(WindowOpen(&q_), 0);
  EXPECT_EQ(WindowOpen(&r_), 0);
  EXPECT_EQ(StackOrder(), (V{&r_, &q_, &p_}));
  EXPECT_EQ(RedrawOrder(), (V{&p_, &q_, &r_}));
  EXPECT_EQ(g_log[0].task, 0);
  EXPECT_EQ(g_log[2].task, 2);

  WindowToBack(&r_);
  EXPECT_EQ(StackOrder(), (V{&q_, &p_, &r_}));
  WindowToFront(&p_);
  EXPECT_EQ(StackOrder(), (V{&p_, &q_, &r_}));

  // Backmost, and not in the stack: nothing moves.
  WindowToBack(&r_);
  EXPECT_EQ(StackOrder(), (V{&p_, &q_, &r_}));
  Window stranger = MakeWindow(0, 100, 10, 10);
  WindowToBack(&stranger);
  WindowToFront(&stranger);
  WindowToFront(&p_);
  EXPECT_EQ(StackOrder(), (V{&p_, &q_, &r_}));
}

TEST_F(StackTest, ToBackOnTheOnlyWindow) {
  RegisterThree();
  ASSERT_EQ(WindowOpen(&q_), 0);
  WindowToBack(&q_);
  EXPECT_EQ(StackOrder(), (V{&q_}));
}

TEST_F(StackTest, OpenAgainBringsToFrontAndDraws) {
  OpenThree();
  EXPECT_EQ(WindowOpen(&p_), 0);
  EXPECT_EQ(StackOrder(), (V{&p_, &r_, &q_}));
  EXPECT_EQ(RedrawOrder(), (V{&p_}));
}

TEST_F(StackTest, OpenRefusals) {
  Window stranger = MakeWindow(-5, 100, 50, 50);
  EXPECT_EQ(WindowOpen(&stranger), 1);
  EXPECT_EQ(stranger.x, -5);
  EXPECT_FALSE(stranger.flags & WF_OPEN);
  EXPECT_EQ(PixelAt(0, 120), 1);  // nothing drawn

  // A full stack (filled by hand: the registry cannot name 17 windows).
  Window filler[WINDOW_SLOTS];
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    filler[i] = MakeWindow(0, 100, 10, 10);
    TheWindowStack.stack[i].window = &filler[i];
  }
  ASSERT_EQ(RegisterTask("P", Task<0>, nullptr, 0), 1);
  ASSERT_EQ(WindowRegister(&p_), 0);
  EXPECT_EQ(WindowOpen(&p_), 2);
  EXPECT_FALSE(p_.flags & WF_OPEN);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(TheWindowStack.stack[0].window, &filler[0]);
}

TEST_F(StackTest, CloseMiddleKeepsOrderAndRepaintsTheHole) {
  OpenThree();  // R, Q, P
  WindowClose(&q_);
  EXPECT_FALSE(q_.flags & WF_OPEN);
  EXPECT_EQ(StackOrder(), (V{&r_, &p_}));
  EXPECT_EQ(RedrawOrder(), (V{&p_}));  // R does not overlap Q
  EXPECT_EQ(PixelAt(350, 250), 1);     // Q's area away from P is desktop
  EXPECT_EQ(PixelAt(250, 200), 15);    // P's work area came back
  EXPECT_EQ(q_.x, 200);                // the record keeps its geometry

  EXPECT_EQ(WindowOpen(&q_), 0);
  EXPECT_EQ(StackOrder(), (V{&q_, &r_, &p_}));
}

TEST_F(StackTest, CloseFrontAndBack) {
  OpenThree();
  WindowClose(&r_);
  EXPECT_EQ(StackOrder(), (V{&q_, &p_}));
  WindowClose(&p_);
  EXPECT_EQ(StackOrder(), (V{&q_}));
  WindowClose(&q_);
  EXPECT_TRUE(StackOrder().empty());
  // A window that was never open leaves the stack alone.
  for (Window* win : {&p_, &q_, &r_}) ASSERT_EQ(WindowOpen(win), 0);
  Window stranger = MakeWindow(500, 60, 20, 20);
  WindowClose(&stranger);
  EXPECT_EQ(StackOrder(), (V{&r_, &q_, &p_}));
}

TEST_F(StackTest, WindowAtSharedEdgesAndIconBar) {
  OpenThree();  // R, Q, P front first; P and Q overlap
  // Q's left edge, x = 200, lies on P's work area: Q is in front.
  EXPECT_EQ(WindowAt(200, 200), &q_);
  EXPECT_EQ(WindowAt(199, 200), &p_);
  // P's top-right corner is inside Q.
  EXPECT_EQ(WindowAt(300, 250), &q_);
  WindowToFront(&p_);
  EXPECT_EQ(WindowAt(300, 250), &p_);
  EXPECT_EQ(WindowAt(301, 250), &q_);
  // Frame lines are part of the window.
  EXPECT_EQ(WindowAt(100, 100), &p_);
  EXPECT_EQ(WindowAt(400, 300), &q_);
  EXPECT_EQ(WindowAt(401, 300), nullptr);
  EXPECT_EQ(WindowAt(150, 99), nullptr);

  Window low = MakeWindow(0, 0, 100, 100);
  ASSERT_EQ(WindowRegister(&low), 0);
  ASSERT_EQ(WindowOpen(&low), 0);
  EXPECT_EQ(WindowAt(10, 50), &low);
  EXPECT_EQ(WindowAt(10, 49), nullptr);
}

TEST_F(StackTest, FocusStaysWithItsOwner) {
  OpenThree();
  EXPECT_EQ(FocusedOwner(), nullptr);
  WindowFocus(&q_);
  EXPECT_TRUE(q_.flags & WF_FOCUS);
  EXPECT_EQ(RedrawOrder(), (V{&q_}));
  EXPECT_EQ(FocusedOwner(), &Task<1>);
  WindowFocus(&r_);  // both keep the focus; registration order decides
  EXPECT_TRUE(q_.flags & WF_FOCUS);
  EXPECT_EQ(FocusedOwner(), &Task<1>);
  WindowClose(&q_);
  EXPECT_EQ(FocusedOwner(), &Task<1>);
}

TEST(WindowsOverlap, EdgesAndCorners) {
  const Window a = MakeWindow(100, 100, 100, 100);
  struct Case {
    int16_t x, y, w, h;
    int16_t overlap;
  };
  const Case cases[] = {
      {200, 200, 50, 50, 1},  // shares one corner
      {50, 50, 50, 50, 1},    // the opposite corner
      {200, 120, 50, 10, 1},  // shares part of an edge
      {201, 120, 50, 10, 0},  // one column apart
      {120, 201, 10, 10, 0},  // one row apart
      {120, 39, 10, 60, 0},   // ends one row below
      {120, 120, 10, 10, 1},  // inside
      {0, 0, 400, 400, 1},    // around it
  };
  for (const Case& c : cases) {
    const Window b = MakeWindow(c.x, c.y, c.w, c.h);
    EXPECT_EQ(WindowsOverlap(&a, &b), c.overlap) << c.x << "," << c.y;
    EXPECT_EQ(WindowsOverlap(&b, &a), c.overlap) << c.x << "," << c.y;
  }
}

TEST_F(StackTest, CornerNeighbourIsRedrawnOnClose) {
  RegisterThree();
  Window corner = MakeWindow(300, 250, 50, 50);  // P's top-right corner
  ASSERT_EQ(WindowRegister(&corner), 0);
  ASSERT_EQ(WindowOpen(&p_), 0);
  ASSERT_EQ(WindowOpen(&corner), 0);
  g_log.clear();
  WindowClose(&p_);
  EXPECT_EQ(RedrawOrder(), (V{&corner}));
}

class RedrawTest : public StackTest {
 protected:
  void SetUp() override {
    StackTest::SetUp();
    ASSERT_EQ(RegisterTask("A", Task<0>, nullptr, 0), 1);
    for (Window* win : {&a_, &b_, &c_, &d_, &e_}) {
      ASSERT_EQ(WindowRegister(win), 0);
      ASSERT_EQ(WindowOpen(win), 0);
    }
    g_log.clear();  // stack: E, D, C, B, A
  }
  // C in the middle; A, B, D overlap it, E does not.
  Window a_ = MakeWindow(100, 100, 100, 100, "A");
  Window b_ = MakeWindow(300, 100, 100, 100, "B");
  Window c_ = MakeWindow(180, 180, 130, 100, "C");
  Window d_ = MakeWindow(200, 250, 100, 100, "D");
  Window e_ = MakeWindow(500, 350, 100, 100, "E");
};

TEST_F(RedrawTest, OverlappingBackToFrontSkippingItself) {
  WindowRedrawOverlapping(&c_);
  EXPECT_EQ(RedrawOrder(), (V{&a_, &b_, &d_}));
}

TEST_F(RedrawTest, InFrontOnlyThoseAhead) {
  WindowRedrawInFront(&c_);
  EXPECT_EQ(RedrawOrder(), (V{&d_}));
  g_log.clear();
  WindowRedrawInFront(&e_);  // the front window: nothing
  Window stranger = MakeWindow(180, 180, 130, 100);
  WindowRedrawInFront(&stranger);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(RedrawTest, AllBackToFront) {
  WindowRedrawAll();
  EXPECT_EQ(RedrawOrder(), (V{&a_, &b_, &c_, &d_, &e_}));
}

TEST_F(RedrawTest, SetGeometryRepaintsAtTheOldPlaceThenDraws) {
  Window source = MakeWindow(400, 60, 0, 0);  // raised on drawing
  source.min_w = 500;                          // not copied
  source.flags = 0;
  WindowSetGeometry(&c_, &source);
  // A, B and D cover parts of C's old place; C is drawn last.
  EXPECT_EQ(RedrawOrder(), (V{&a_, &b_, &d_, &c_}));
  EXPECT_EQ(c_.x, 400);
  EXPECT_EQ(c_.y, 60);
  EXPECT_EQ(c_.w, 26);  // the title's decoration width
  EXPECT_EQ(c_.h, 16);
  EXPECT_EQ(c_.min_w, -1);
  EXPECT_EQ(c_.flags & WF_TITLE, WF_TITLE);
  EXPECT_EQ(PixelAt(250, 200), 1);  // uncovered part of the old place
  EXPECT_EQ(StackOrder(), (V{&e_, &d_, &c_, &b_, &a_}));
}

}  // namespace
