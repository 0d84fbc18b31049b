// Window parts on every shared border line, and the move and resize steps of
// a drag with the limits that hold them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wm/parts.h"
#include "wm/window.h"

namespace {

constexpr uint16_t T = WF_TITLE;
constexpr uint16_t V = WF_VSCROLL;
constexpr uint16_t H = WF_HSCROLL;
constexpr uint16_t N = WF_NO_BACK_CLOSE;

// x 100 ... 300, y 100 ... 250: title bar from y 234, right column from
// x 284, up arrow from y 218.
Window PartsWindow(uint16_t flags) {
  Window win{};
  win.x = 100;
  win.y = 100;
  win.w = 200;
  win.h = 150;
  win.flags = static_cast<uint16_t>(flags | WF_RESERVED);
  return win;
}

TEST(WindowPartAt, SharedBordersFollowTheTestOrder) {
  struct Case {
    uint16_t flags;
    int16_t px, py;
    WindowPart part;
  };
  const Case cases[] = {
      // Title bar with back and close icons.
      {T, 100, 250, WP_BACK},
      {T, 116, 240, WP_BACK},
      {T, 117, 240, WP_CLOSE},
      {T, 132, 234, WP_CLOSE},
      {T, 133, 240, WP_TITLE},
      {T, 300, 240, WP_TITLE},  // no scroll bar: no toggle
      {T, 150, 234, WP_TITLE},  // the bar's bottom line
      {T, 150, 233, WP_WORK},
      // Without back and close the whole bar is title.
      {T | N, 100, 234, WP_TITLE},
      {T | N, 116, 240, WP_TITLE},
      {T | N, 300, 250, WP_TITLE},
      {T | N | V | H, 120, 240, WP_TITLE},
      // Toggle with either scroll bar.
      {T | H, 284, 240, WP_TOGGLE},
      {T | H, 283, 240, WP_TITLE},
      {T | V, 300, 234, WP_TOGGLE},
      // Right column.
      {T | V, 290, 233, WP_UP},
      {T | V, 290, 218, WP_UP},
      {T | V, 290, 217, WP_VSCROLL},
      {T | V, 290, 133, WP_VSCROLL},
      {T | V, 290, 132, WP_DOWN},
      {T | V, 290, 117, WP_DOWN},
      {T | V, 290, 116, WP_RESIZE},
      {T | V, 284, 100, WP_RESIZE},
      {T | V, 283, 150, WP_WORK},
      // Top cell of the right column without a title bar.
      {V, 290, 250, WP_TOGGLE},
      {V, 290, 234, WP_TOGGLE},
      {V, 290, 233, WP_UP},
      // Bottom row.
      {H, 100, 100, WP_LEFT},
      {H, 116, 116, WP_LEFT},
      {H, 117, 110, WP_HSCROLL},
      {H, 267, 110, WP_HSCROLL},
      {H, 268, 110, WP_RIGHT},
      {H, 283, 110, WP_RIGHT},
      {H, 284, 110, WP_RESIZE},
      {H, 300, 116, WP_RESIZE},
      {H, 150, 117, WP_WORK},
      // Both bars meet in the resize cell.
      {V | H, 290, 110, WP_RESIZE},
      {V | H, 284, 100, WP_RESIZE},
      {V | H, 283, 100, WP_RIGHT},
      {0, 290, 240, WP_WORK},
      {0, 100, 100, WP_WORK},
  };
  for (const Case& c : cases) {
    const Window win = PartsWindow(c.flags);
    EXPECT_EQ(WindowPartAt(&win, c.px, c.py), c.part)
        << "flags " << c.flags << " at (" << c.px << ", " << c.py << ")";
  }
}

// A drag copy of a 200 x 150 window at (100, 100), top edge at 250.
Window DragCopy(int16_t min_w, int16_t min_h, int16_t max_w, int16_t max_h,
               int16_t y = 100) {
  Window source = PartsWindow(T | V | H);
  source.y = y;
  source.min_w = min_w;
  source.min_h = min_h;
  source.max_w = max_w;
  source.max_h = max_h;
  Window copy;
  WindowDragCopy(&copy, &source);
  return copy;
}

TEST(WindowDragCopy, GeometryAndLimitsOnly) {
  Window source = PartsWindow(T | V | H | WF_OPEN | WF_FOCUS);
  source.min_w = 10;
  source.min_h = 11;
  source.max_w = 12;
  source.max_h = 13;
  source.reserved3 = 2;
  source.frame_colour = 5;
  std::strcpy(source.title, "Title");
  static const Image image[] = {1, 1, 0};
  Control control{};
  source.b_image = image;
  source.c_image = &control;
  source.controls[3] = &control;

  Window copy;
  std::memset(&copy, 0x5A, sizeof copy);
  WindowDragCopy(&copy, &source);
  EXPECT_EQ(copy.x, 100);
  EXPECT_EQ(copy.y, 100);
  EXPECT_EQ(copy.w, 200);
  EXPECT_EQ(copy.h, 150);
  EXPECT_EQ(copy.min_w, 10);
  EXPECT_EQ(copy.min_h, 11);
  EXPECT_EQ(copy.max_w, 12);
  EXPECT_EQ(copy.max_h, 13);
  EXPECT_EQ(copy.reserved1, 0);
  EXPECT_EQ(copy.reserved2, 0);
  EXPECT_EQ(copy.reserved3, 0);
  EXPECT_EQ(copy.flags, 0);
  const int8_t colours[] = {copy.frame_colour, copy.title_colour,
                            copy.work_colour,  copy.focus_colour,
                            copy.thumb_colour, copy.trough_colour};
  for (int8_t colour : colours) EXPECT_EQ(colour, 0);
  for (char c : copy.title) EXPECT_EQ(c, '\0');
  EXPECT_EQ(copy.b_image, nullptr);
  EXPECT_EQ(copy.c_image, nullptr);
  for (const Control* slot : copy.controls) EXPECT_EQ(slot, nullptr);
}

TEST(WindowDragStep, MoveStopsAtTheScreenEdges) {
  Window copy = DragCopy(-1, -1, -1, -1);
  WindowDragStep(&copy, DRAG_MOVE, -150, 0);
  EXPECT_EQ(copy.x, 0);
  WindowDragStep(&copy, DRAG_MOVE, 10, 0);  // back at once
  EXPECT_EQ(copy.x, 10);
  WindowDragStep(&copy, DRAG_MOVE, 0, -100);
  EXPECT_EQ(copy.y, 50);
  WindowDragStep(&copy, DRAG_MOVE, 0, 300);
  EXPECT_EQ(copy.y, 330);  // top edge at 480
  WindowDragStep(&copy, DRAG_MOVE, 600, 0);
  EXPECT_EQ(copy.x, 440);  // right edge at 640
  EXPECT_EQ(copy.w, 200);
  EXPECT_EQ(copy.h, 150);
}

struct Rect {
  int16_t x, y, w, h;
  bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

Rect RectOf(const Window& win) { return {win.x, win.y, win.w, win.h}; }

TEST(WindowDragStep, ResizeKeepsTopAndLeftEdges) {
  struct Step {
    int16_t dx, dy;
    Rect after;
  };
  struct Case {
    const char* name;
    Window copy;
    int16_t mode;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"free resize", DragCopy(-1, -1, -1, -1), DRAG_RESIZE,
       {{20, -30, {100, 70, 220, 180}}, {-40, 10, {100, 80, 180, 170}}}},
      {"bottom edge held at the icon bar", DragCopy(-1, -1, -1, -1),
       DRAG_RESIZE,
       {{0, -80, {100, 50, 200, 200}}, {0, -10, {100, 50, 200, 200}},
        {0, 10, {100, 60, 200, 190}}}},
      {"maximum height", DragCopy(50, 50, 300, 200, 200), DRAG_RESIZE,
       {{0, -40, {100, 160, 200, 190}},
        {0, -40, {100, 150, 200, 200}},
        {0, -40, {100, 150, 200, 200}}}},
      // Held at the icon bar and at the maximum in one step: the top edge
      // still stays where it was.
      {"bottom and maximum at once", DragCopy(50, 50, 300, 200), DRAG_RESIZE,
       {{0, -40, {100, 60, 200, 190}}, {0, -40, {100, 50, 200, 200}}}},
      // A maximum below the distance to the icon bar: the bottom stops at
      // the maximum height under the top, not at the bar.
      {"maximum reached past the icon bar", DragCopy(50, 50, 300, 160),
       DRAG_RESIZE, {{0, -200, {100, 90, 200, 160}}}},
      {"maximum width stops the right edge", DragCopy(50, 50, 300, 200),
       DRAG_RESIZE, {{150, 0, {100, 100, 300, 150}}}},
      {"no limits: screen width only, right edge may pass 640",
       DragCopy(-1, -1, -1, -1), DRAG_RESIZE,
       {{600, 0, {100, 100, 640, 150}}}},
      {"past its own top-left corner without a minimum",
       DragCopy(-1, -1, -1, -1), DRAG_RESIZE,
       {{-300, 200, {100, 250, 0, 0}}}},
      {"stops at the minimum", DragCopy(80, 60, -1, -1), DRAG_RESIZE,
       {{-300, 200, {100, 190, 80, 60}}}},
      {"any mode but move resizes", DragCopy(-1, -1, -1, -1), 0,
       {{10, -10, {100, 90, 210, 160}}}},
      {"mode 7 too", DragCopy(-1, -1, -1, -1), 7,
       {{10, -10, {100, 90, 210, 160}}}},
  };
  for (const Case& c : cases) {
    Window copy = c.copy;
    int n = 0;
    for (const Step& step : c.steps) {
      WindowDragStep(&copy, c.mode, step.dx, step.dy);
      EXPECT_EQ(RectOf(copy), step.after) << c.name << ", step " << n;
      ++n;
    }
  }
}

}  // namespace
