// The part of a window under a point, and one step of a move or resize
// drag applied to a window record.
#pragma once

#include <cstdint>

#include "wm/window.h"

using WindowPart = int16_t;

inline constexpr WindowPart WP_WORK = 0;
inline constexpr WindowPart WP_BACK = 1;
inline constexpr WindowPart WP_CLOSE = 2;
inline constexpr WindowPart WP_TOGGLE = 3;
inline constexpr WindowPart WP_RESIZE = 5;
inline constexpr WindowPart WP_LEFT = 6;
inline constexpr WindowPart WP_RIGHT = 7;
inline constexpr WindowPart WP_UP = 8;
inline constexpr WindowPart WP_DOWN = 9;
inline constexpr WindowPart WP_VSCROLL = 10;
inline constexpr WindowPart WP_HSCROLL = 11;
inline constexpr WindowPart WP_TITLE = 12;

inline constexpr int16_t DRAG_MOVE = 1;
inline constexpr int16_t DRAG_RESIZE = 2;

WindowPart WindowPartAt(const Window* window, int16_t px, int16_t py);
void WindowDragStep(Window* window, int16_t mode, int16_t dx, int16_t dy);
// The drag copy: geometry and limits of source, every other field zero.
void WindowDragCopy(Window* copy, const Window* source);
