// The Clock: an analogue face with hour, minute and second hands and the
// time as digits, redrawn on idle events once the second has changed.
#include "apps/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/memory.h"
#include "res/resources.h"
#include "screen/image.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"
#include "wm/window_cache.h"

ClockState TheClock = {nullptr, {1, 1}, 0};

namespace {

// Hand end offset along the angle (whole degrees, clockwise from twelve),
// each component truncated towards zero.
void DrawHand(int16_t cx, int16_t cy, int16_t angle, int16_t length,
              int16_t colour) {
  const double rad = angle / DEGREES_PER_RADIAN;
  const auto dx = static_cast<int16_t>(std::sin(rad) * length);
  const auto dy = static_cast<int16_t>(std::cos(rad) * length);
  DrawLine(cx, cy, static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy),
           colour);
}

// Paints the plain face over the work area and tries to keep a copy of it.
// Only a saved copy makes the face descriptor the window's b_image: without
// pixels behind it the descriptor must never reach the window drawer, so a
// failed save leaves b_image null and the next drawing paints the face anew.
void PaintFace(Window* window, int16_t cx, int16_t cy) {
  const auto ox = static_cast<int16_t>(window->x + 1);
  const auto oy = static_cast<int16_t>(window->y + 1);
  const auto ow = static_cast<int16_t>(window->w - 2);
  const auto oh = static_cast<int16_t>(window->h - 18);
  ScreenFullViewport();
  DrawBar(ox, oy, ow, oh, 8);
  DrawDisc(static_cast<int16_t>(ox + cx), static_cast<int16_t>(oy + cy),
           CLOCK_DIAL_RADIUS, 15);
  DrawBar(static_cast<int16_t>(ox + 8), static_cast<int16_t>(oy + 12), 80, 16,
          15);
  TheClock.face[1] = static_cast<Image>(oh);
  if (WindowCacheAlloc(window, ox, oy, ow, oh) != 0) {
    WindowCacheSave(window, ox, oy, ow, oh);
    window->b_image = TheClock.face;
  }
  ScreenSetViewport(ox, oy, ow, oh);
}

}  // namespace

void ClockReset() { TheClock = ClockState{nullptr, {1, 1}, 0}; }

void ClockInit() {
  if (RegisterTask("Clock", ClockEvHandler, ClockIcon, 0) == 0) return;
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;  // the task stays, without a window
  WindowPrepare(window, 540, 330, 100, 150, WF_TITLE | WF_RESERVED | WF_NO_FILL,
                "Clock");
  TheClock.window = window;
  WindowRegister(window);
}

int16_t ClockEvHandler(Event* event) {
  Window* window = TheClock.window;
  if (window == nullptr) return 1;
  switch (event->type) {
    case EV_NULL:
      ClockTick();
      break;
    case EV_REDRAW:
      ClockDraw();
      break;
    case EV_CLOSE:
      WindowClose(window);
      break;
    case EV_CLICK:
      if (event->window == ICON_BAR_WINDOW &&
          (event->buttons & BUTTON_LEFT) != 0) {
        WindowOpen(window);
      }
      break;
    default:
      break;
  }
  return 1;
}

void ClockTick() {
  Window* window = TheClock.window;
  if (window == nullptr || (window->flags & WF_OPEN) == 0) return;
  ClockReading now{};
  ReadClock(&now);
  if (now.second == TheClock.last_second) return;
  WindowDraw(window);
  WindowRedrawInFront(window);
}

void ClockDraw() {
  Window* window = TheClock.window;
  if (window == nullptr) return;
  const auto cx = static_cast<int16_t>(window->w / 2);
  const auto cy = static_cast<int16_t>(window->h / 2 + 10);
  if (window->b_image == nullptr) PaintFace(window, cx, cy);

  ClockReading now{};
  ReadClock(&now);
  TheClock.last_second = now.second;

  const auto second_angle = static_cast<int16_t>(now.second * 6);
  const auto minute_angle = static_cast<int16_t>(now.minute * 6);
  const auto hour_angle =
      static_cast<int16_t>(now.hour * 360 / 12 + now.minute / 2);
  DrawHand(cx, cy, hour_angle, CLOCK_HOUR_HAND, 0);
  DrawHand(cx, cy, minute_angle, CLOCK_MINUTE_HAND, 0);
  DrawHand(cx, cy, second_angle, CLOCK_SECOND_HAND, 8);

  char digits[24];  // room for any 16-bit values
  std::snprintf(digits, sizeof digits, "%02d:%02d:%02d", now.hour, now.minute,
                now.second);
  DrawText(16, 24, 0, digits);
}

void ClockCheck(RuleReport& report) {
  if (TheClock.last_second < 0 || TheClock.last_second > 59) {
    report.Fail("clock last second is %d", TheClock.last_second);
  }
  if (TheClock.face[0] != 1) {
    report.Fail("clock face descriptor is %d wide", TheClock.face[0]);
  }
}

// The Clock paints its hands and digits from the time it reads when drawn;
// the screen shows the time of its last drawing, a repaint the time now.
bool ClockOwnPixel(int x, int y) {
  const Window* clock = TheClock.window;
  if (clock == nullptr || (clock->flags & WF_OPEN) == 0) return false;
  if (WindowAt(static_cast<int16_t>(x), static_cast<int16_t>(y)) != clock) {
    return false;
  }
  const WorkArea area = WindowWorkArea(clock);
  return area.x <= x && x <= area.x + area.w && area.y <= y && y <= area.y + area.h;
}
