// The window record: normalisation against limits, decorations and the
// screen, the control slots, and adding and hitting controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tests/support/fixture.h"
#include "wm/window.h"

namespace {

// Every window built here carries WF_RESERVED as well as the flags asked for. The cast is needed
// because | on two uint16_t values yields an int.
Window MakeWindow(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t flags,
                  const char* title = "") {
  return FixtureWindow(x, y, w, h, static_cast<uint16_t>(flags | WF_RESERVED),
                       title);
}

// Takes the window by value and returns the changed copy, so that it can wrap MakeWindow inside a
// table row. The width decides whether a pair of limits counts: with max_w at -1 a max_h of 20
// leaves a height of 200 alone, and with min_w at -1 a min_h of 3 is not raised to the 64 a
// vertical bar needs.
Window WithLimits(Window win, int16_t min_w, int16_t min_h, int16_t max_w,
                  int16_t max_h) {
  win.min_w = min_w;
  win.min_h = min_h;
  win.max_w = max_w;
  win.max_h = max_h;
  return win;
}

// All eight values are compared together, so a table row also fails when normalisation changes a
// limit it should have left alone.
struct Geometry {
  int16_t x, y, w, h, min_w, min_h, max_w, max_h;
  bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(const Window& win) {
  return {win.x, win.y, win.w, win.h, win.min_w, win.min_h, win.max_w,
          win.max_h};
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Geometry. Without it a failed comparison would print raw bytes.
void PrintTo(const Geometry& g, std::ostream* os) {
  *os << "(" << g.x << "," << g.y << " " << g.w << "x" << g.h << " min "
      << g.min_w << "x" << g.min_h << " max " << g.max_w << "x" << g.max_h
      << ")";
}

struct NormaliseCase {
  const char* name;
  Window in;
  // Passed straight to WindowNormalise. With 1 a window 700 wide at x 50 is cut to 640 and moved
  // to x 0; with 0 it is cut but stays at x 50. The left edge and the icon bar hold either way:
  // (-20, 10) becomes (0, 50) even with 0.
  int16_t keep_on_screen;
  Geometry out;
};

constexpr uint16_t T = WF_TITLE;
constexpr uint16_t V = WF_VSCROLL;
constexpr uint16_t H = WF_HSCROLL;
constexpr uint16_t N = WF_NO_BACK_CLOSE;

// The largest size is 640 by 430, the height being 480 less the 50 of the icon bar. A window 200
// high at y 400 would reach 600, so keeping it on screen lowers it to y 280. Each title character
// adds 10 to the least width: "Clock" makes 50 + 16 = 66, and "Note-Pad" adds 80 to the 80 of an
// empty title with a horizontal bar, making 160.
TEST(WindowNormalise, GeometryTable) {
  const std::vector<NormaliseCase> cases = {
      {"no limits: raised to decoration size",
       MakeWindow(10, 100, 0, 0, T | V | H, "Note-Pad"), 1,
       {10, 100, 160, 64, -1, -1, -1, -1}},
      {"Note-Pad limits",
       WithLimits(MakeWindow(100, 100, 200, 200, T | V | H, "Note-Pad"), 120,
                  120, 640, 480),
       1, {100, 100, 200, 200, 160, 120, 640, 430}},
      {"minimum height raised to the decoration height",
       WithLimits(MakeWindow(100, 100, 200, 200, T | V, ""), 10, 10, -1, -1),
       1, {100, 100, 200, 200, 16, 64, -1, -1}},
      {"min_w -1 leaves min_h alone",
       WithLimits(MakeWindow(100, 100, 200, 200, V, ""), -1, 3, -1, -1), 1,
       {100, 100, 200, 200, -1, 3, -1, -1}},
      {"max_w -1 ignores max_h",
       WithLimits(MakeWindow(100, 100, 200, 200, 0, ""), -1, -1, -1, 20), 1,
       {100, 100, 200, 200, -1, -1, -1, 20}},
      {"maximum", WithLimits(MakeWindow(100, 100, 300, 300, 0), -1, -1, 200,
                             100),
       1, {100, 100, 200, 100, -1, -1, 200, 100}},
      {"minimum above maximum wins",
       WithLimits(MakeWindow(100, 60, 250, 150, 0), 300, 200, 200, 100), 1,
       {100, 60, 300, 200, 300, 200, 200, 100}},
      {"700 wide, keep on screen", MakeWindow(50, 100, 700, 100, 0), 1,
       {0, 100, 640, 100, -1, -1, -1, -1}},
      {"700 wide, not kept", MakeWindow(50, 100, 700, 100, 0), 0,
       {50, 100, 640, 100, -1, -1, -1, -1}},
      {"taller than the screen less the icon bar",
       MakeWindow(0, 50, 100, 500, 0), 1, {0, 50, 100, 430, -1, -1, -1, -1}},
      {"maximums held to the screen",
       WithLimits(MakeWindow(0, 100, 100, 100, 0), 10, 10, 1000, 1000), 1,
       {0, 100, 100, 100, 10, 10, 640, 430}},
      {"below the icon bar", MakeWindow(-20, 10, 100, 100, 0), 0,
       {0, 50, 100, 100, -1, -1, -1, -1}},
      {"top above the screen, kept", MakeWindow(10, 400, 100, 200, 0), 1,
       {10, 280, 100, 200, -1, -1, -1, -1}},
      {"top above the screen, not kept", MakeWindow(10, 400, 100, 200, 0), 0,
       {10, 400, 100, 200, -1, -1, -1, -1}},
      {"top held to the screen",
       MakeWindow(10, 60, 100, 430, 0), 1, {10, 50, 100, 430, -1, -1, -1, -1}},
      {"negative width, no decorations", MakeWindow(10, 100, -5, -7, 0), 1,
       {10, 100, 0, 0, -1, -1, -1, -1}},
      {"empty title", MakeWindow(10, 100, 0, 0, T), 1,
       {10, 100, 16, 16, -1, -1, -1, -1}},
      {"empty title, no back and close", MakeWindow(10, 100, 0, 0, T | N), 1,
       {10, 100, 48, 16, -1, -1, -1, -1}},
      {"empty title, horizontal bar", MakeWindow(10, 100, 0, 0, T | H), 1,
       {10, 100, 80, 16, -1, -1, -1, -1}},
      {"empty title, both", MakeWindow(10, 100, 0, 0, T | N | H), 1,
       {10, 100, 64, 16, -1, -1, -1, -1}},
      {"no title, horizontal bar", MakeWindow(10, 100, 0, 0, H), 1,
       {10, 100, 48, 0, -1, -1, -1, -1}},
      {"no title, vertical bar", MakeWindow(10, 100, 0, 0, V), 1,
       {10, 100, 0, 64, -1, -1, -1, -1}},
      {"title Clock", MakeWindow(10, 100, 20, 20, T, "Clock"), 1,
       {10, 100, 66, 20, -1, -1, -1, -1}},
  };
  for (const NormaliseCase& c : cases) {
    // WindowNormalise writes through its pointer and the table is const, so each row works on a
    // copy.
    Window win = c.in;
    WindowNormalise(&win, c.keep_on_screen);
    EXPECT_EQ(GeometryOf(win), c.out) << c.name;
  }
}

TEST(WindowNormalise, TitleWithoutTerminatorCountsAt31) {
  Window win = MakeWindow(0, 100, 0, 0, T);
  // Filling the whole array leaves no zero byte to end the title, so the count has to stop at a
  // bound of its own.
  std::memset(win.title, 'A', sizeof win.title);
  WindowNormalise(&win, 0);
  // 31 characters at 10 each plus the 16 of an empty title give 326, and the width is raised from
  // 0 to that.
  EXPECT_EQ(win.w, 10 * 31 + 16);
}

TEST(WindowNormalise, ColourDefaultsFillOnlyUnset) {
  Window win = MakeWindow(0, 100, 100, 100, 0);
  win.title_colour = 9;
  // Zero is a colour like any other: set here, it must survive, while the colours not set in this
  // test are expected to hold their defaults.
  win.trough_colour = 0;
  WindowNormalise(&win, 1);
  EXPECT_EQ(win.frame_colour, 0);
  EXPECT_EQ(win.title_colour, 9);
  EXPECT_EQ(win.work_colour, 15);
  EXPECT_EQ(win.focus_colour, 4);
  EXPECT_EQ(win.thumb_colour, 6);
  EXPECT_EQ(win.trough_colour, 0);
}

TEST(WindowNormalise, ControlSlots) {
  Control real{};
  Window unset = MakeWindow(0, 100, 100, 100, 0);
  // With real pointers in all the other slots, the test shows that the marker in slot 0 alone
  // makes normalisation empty the whole array.
  for (Control*& slot : unset.controls) slot = &real;
  unset.controls[0] = CONTROLS_UNSET;
  WindowNormalise(&unset, 1);
  for (const Control* slot : unset.controls) EXPECT_EQ(slot, nullptr);

  // Without the marker the same pointers must survive. WindowDraw normalises on each call, so a
  // window would otherwise lose its controls when painted.
  Window set = MakeWindow(0, 100, 100, 100, 0);
  for (Control*& slot : set.controls) slot = &real;
  WindowNormalise(&set, 1);
  for (const Control* slot : set.controls) EXPECT_EQ(slot, &real);
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::memory_reset();
    win_ = MakeWindow(100, 200, 300, 200, T);
    // Leaves the control slots null, which the tests below rely on when they expect the first
    // control in slot 0. The position stays at (100, 200), so control coordinates count from (101,
    // 201).
    WindowNormalise(&win_, 1);
  }
  void TearDown() override { platform::memory_reset(); }
  Window win_;
};

TEST_F(ControlTest, AddStoresFieldsInFirstFreeSlot) {
  Control other{};
  // With 0 and 2 taken, the first control must fill the gap at 1, and the second must pass over 2
  // and land in 3.
  win_.controls[0] = &other;
  win_.controls[2] = &other;
  // The values all differ, so two fields stored the wrong way round would show up.
  ASSERT_EQ(ControlAdd(&win_, 1, 2, 3, 4, 5, "7", 8, 9), 0);
  const Control* c = win_.controls[1];
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, 1);
  EXPECT_EQ(c->y, 2);
  EXPECT_EQ(c->w, 3);
  EXPECT_EQ(c->h, 4);
  EXPECT_EQ(c->value, 5);
  EXPECT_STREQ(c->label, "7");
  EXPECT_EQ(c->attr1, 8);
  EXPECT_EQ(c->attr2, 9);
  ASSERT_EQ(ControlAdd(&win_, 0, 0, 0, 0, 0, "x", 0, 0), 0);
  EXPECT_NE(win_.controls[3], nullptr);
}

TEST_F(ControlTest, LongLabelKeepsFirst23) {
  const std::string label(30, 'k');
  ASSERT_EQ(ControlAdd(&win_, 0, 0, 1, 1, 0, label.c_str(), 0, 0), 0);
  // Reading the label back as a C string also checks that a terminator follows the 23rd character.
  EXPECT_EQ(std::string(win_.controls[0]->label), label.substr(0, 23));
}

TEST_F(ControlTest, FullWindowAndFailedAllocationChangeNothing) {
  // The hook refuses each allocation, so ControlAdd must report 2 and leave all slots null.
  platform::set_alloc_failure(
      [](uint64_t, size_t) { return true; });
  EXPECT_EQ(ControlAdd(&win_, 0, 0, 1, 1, 0, "a", 0, 0), 2);
  for (const Control* slot : win_.controls) EXPECT_EQ(slot, nullptr);
  // The hook has to go before the loop below, which needs its allocations to succeed.
  platform::set_alloc_failure(nullptr);

  for (int i = 0; i < WINDOW_CONTROLS; ++i) {
    ASSERT_EQ(ControlAdd(&win_, 0, 0, 1, 1, static_cast<int16_t>(i), "a", 0,
                         0),
              0);
  }
  Control* before[WINDOW_CONTROLS];
  std::memcpy(before, win_.controls, sizeof before);
  // Taken after the last successful add, so any difference comes from the refused one. An
  // unchanged count shows that a full window is noticed before anything is allocated.
  const uint64_t allocations = platform::alloc_count();
  EXPECT_EQ(ControlAdd(&win_, 0, 0, 1, 1, 0, "b", 0, 0), 1);
  EXPECT_EQ(std::memcmp(before, win_.controls, sizeof before), 0);
  EXPECT_EQ(platform::alloc_count(), allocations);
}

TEST_F(ControlTest, AtUsesInnerOriginEdgesAndSlotOrder) {
  // Inner origin (101, 201).
  ASSERT_EQ(ControlAdd(&win_, 10, 20, 30, 40, 0, "a", 0, 0), 0);  // slot 0
  // On the screen slot 0 spans 111 to 141 across and 221 to 261 up, slot 1 spans 136 to 166 and
  // 256 to 296. They share the corner from (136, 256) to (141, 261), where the lower slot must
  // win.
  ASSERT_EQ(ControlAdd(&win_, 35, 55, 30, 40, 0, "b", 0, 0), 0);  // slot 1
  win_.controls[2] = nullptr;
  struct Probe {
    int16_t px, py, slot;
  };
  // Both far edges belong to a control: 111 + 30 = 141 still hits slot 0, while 142 does not.
  const Probe probes[] = {
      {111, 221, 0},   // bottom-left corner
      {141, 261, 0},   // top-right corner, also inside slot 1: lower wins
      {110, 221, -1},  // one left of it
      {111, 220, -1},  // one below it
      {142, 262, 1},   // only in slot 1
      {166, 296, 1},   // slot 1's top-right corner
      {167, 296, -1},
      {50, 60, -1},  // no need to lie inside the window
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(ControlAt(&win_, p.px, p.py), p.slot)
        << "(" << p.px << ", " << p.py << ")";
  }
}

TEST_F(ControlTest, AtOnUnsetSlotsFindsNothing) {
  // This window is not normalised, so ControlAt meets the slots just as the fixture left them. The
  // point probed is its inner origin, one pixel in from (0, 100).
  Window raw = MakeWindow(0, 100, 100, 100, 0);
  EXPECT_EQ(ControlAt(&raw, 1, 101), -1);
}

}  // namespace
