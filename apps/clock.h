// The Clock: an analogue face with three hands and the time as digits,
// redrawn on idle events whenever the second has changed.
#pragma once

#include <cstdint>

#include "apps/app_rules.h"
#include "tasks/task.h"
#include "wm/window.h"

inline constexpr int16_t CLOCK_HOUR_HAND = 32;
inline constexpr int16_t CLOCK_MINUTE_HAND = 40;
inline constexpr int16_t CLOCK_SECOND_HAND = 42;
inline constexpr int16_t CLOCK_DIAL_RADIUS = 44;
inline constexpr double DEGREES_PER_RADIAN = 57.29578;

// A two-byte Image header (width, height) with no pixels: it only tells the
// window manager the height of the saved face.
using FaceDescriptor = Image[2];

struct ClockState {
  Window* window;
  FaceDescriptor face;
  int16_t last_second;
};

extern ClockState TheClock;

void ClockInit();
int16_t ClockEvHandler(Event* event);
void ClockTick();
void ClockDraw();
void ClockReset();
// The rules of TheClock, told to the invariant checker.
void ClockCheck(RuleReport& report);
// Whether the screen's pixel (x, y) is one the Clock painted from the time
// it read when drawn: its work area where it is the window in front.
bool ClockOwnPixel(int x, int y);
