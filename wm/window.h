// The window record and its controls, and the normalisation that keeps a
// window's geometry within its limits, its decorations and the screen.
#pragma once

#include <cstdint>

#include "res/image_format.h"
#include "screen/screen.h"

// The side of a title-bar or scroll-bar icon cell.
inline constexpr int16_t CELL_SIZE = 16;

inline constexpr uint16_t WF_TITLE = 0x0001;
inline constexpr uint16_t WF_RESERVED = 0x0002;
inline constexpr uint16_t WF_VSCROLL = 0x0004;
inline constexpr uint16_t WF_HSCROLL = 0x0008;
inline constexpr uint16_t WF_NO_BACK_CLOSE = 0x0010;
inline constexpr uint16_t WF_NO_FILL = 0x0020;
inline constexpr uint16_t WF_OPEN = 0x0080;
inline constexpr uint16_t WF_FOCUS = 0x0200;

inline constexpr int WINDOW_CONTROLS = 32;

struct Control {
  int16_t x;  // relative to the window's inner origin (x + 1, y + 1)
  int16_t y;
  int16_t w;
  int16_t h;
  int16_t value;
  uint8_t attr1;
  uint8_t attr2;
  char label[24];
};

struct Window {
  int16_t x;
  int16_t y;
  int16_t w;
  int16_t h;
  int16_t min_w;  // -1: no minimum (min_h ignored)
  int16_t min_h;
  int16_t max_w;  // -1: no maximum (max_h ignored)
  int16_t max_h;
  int16_t reserved1;
  int16_t reserved2;
  uint16_t flags;
  int8_t frame_colour;  // -1: default
  int8_t title_colour;
  int8_t work_colour;
  int8_t focus_colour;
  int8_t thumb_colour;
  int8_t trough_colour;
  int16_t reserved3;
  char title[32];
  const Image* b_image;
  void* c_image;
  Control* controls[WINDOW_CONTROLS];
};

// Stored in slot 0 of controls: the slots are not yet initialised, and the
// next normalisation empties all of them.
inline Control* const CONTROLS_UNSET =
    reinterpret_cast<Control*>(~static_cast<uintptr_t>(0));

// Fills a zero-filled record the way every application prepares its window:
// geometry and flags, no size limits (the caller sets real ones), default
// colours, the title cut to 31 characters, no images, and the control slots
// marked unset so that registration empties them.
void WindowPrepare(Window* window, int16_t x, int16_t y, int16_t w, int16_t h,
                   uint16_t flags, const char* title);

// Copies the title into text, at most 31 characters and always terminated,
// even for a record whose own terminator was overwritten; returns its length.
int16_t WindowTitleText(const Window* window,
                        char (&text)[sizeof Window::title]);

void WindowNormalise(Window* window, int16_t keep_on_screen);
// Results of ControlAdd.
inline constexpr int16_t CONTROL_ADDED = 0;
inline constexpr int16_t CONTROL_SLOTS_FULL = 1;
inline constexpr int16_t CONTROL_NO_MEMORY = 2;

int16_t ControlAdd(Window* window, int16_t x, int16_t y, int16_t w, int16_t h,
                   int16_t value, const char* label, uint8_t attr1,
                   uint8_t attr2);
// Index of the first control holding the screen point, or -1.
int16_t ControlAt(const Window* window, int16_t px, int16_t py);
