// Pointer, keyboard and clock input: the mouse service's position and
// buttons in y-up coordinates, nested pointer hide and show, key codes with
// the extended-key table, and the time of day with the date.
#pragma once

#include <cstdint>

inline constexpr uint16_t BUTTON_LEFT = 1;
inline constexpr uint16_t BUTTON_MIDDLE = 2;
inline constexpr uint16_t BUTTON_RIGHT = 4;

struct PointerState {
  int16_t x;
  int16_t y;
  uint16_t buttons;
};

struct ClockReading {
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t day;
  int16_t month;
  int16_t year;
};

struct ExtendedKeyRow {
  uint16_t extended;  // the PC extended key code, after a zero byte
  uint16_t code;      // the key code ReadKey returns for it
};

inline constexpr int EXTENDED_KEY_ROWS = 56;
extern const ExtendedKeyRow ExtendedKeyTable[EXTENDED_KEY_ROWS];

// 1 if a mouse is present, else 0; the pointer is hidden afterwards.
int16_t MouseReset();
void MouseShow();
void MouseHide();
void PointerShow();
void PointerHide();
void MouseRead(PointerState* state);

// One key: the character typed (127 read as 8), an extended key's code from
// the table, or 0 for an extended key the table does not list.
uint16_t ReadKey();
void ReadClock(ClockReading* reading);
