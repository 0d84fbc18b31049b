// Pointer, keyboard and clock input through the platform's mouse service,
// keyboard and clock.
#include "screen/input.h"

#include "platform/platform.h"
#include "screen/screen.h"

const ExtendedKeyRow ExtendedKeyTable[EXTENDED_KEY_ROWS] = {
    {0x3B, 0x181}, {0x3C, 0x182}, {0x3D, 0x183}, {0x3E, 0x184},
    {0x3F, 0x185}, {0x40, 0x186}, {0x41, 0x187}, {0x42, 0x188},
    {0x43, 0x189}, {0x44, 0x1CA}, {0x85, 0x1CB}, {0x86, 0x1CC},
    {0x54, 0x191}, {0x55, 0x192}, {0x56, 0x193}, {0x57, 0x194},
    {0x58, 0x195}, {0x59, 0x196}, {0x5A, 0x197}, {0x5B, 0x198},
    {0x5C, 0x199}, {0x5D, 0x1DA}, {0x87, 0x1DB}, {0x88, 0x1DC},
    {0x5E, 0x1A1}, {0x5F, 0x1A2}, {0x60, 0x1A3}, {0x61, 0x1A4},
    {0x62, 0x1A5}, {0x63, 0x1A6}, {0x64, 0x1A7}, {0x65, 0x1A8},
    {0x66, 0x1A9}, {0x67, 0x1EA}, {0x89, 0x1EB}, {0x8A, 0x1EC},
    {0x4B, 0x18C}, {0x4D, 0x18D}, {0x48, 0x18E}, {0x50, 0x18F},
    {0x73, 0x1AC}, {0x74, 0x1AD}, {0x8D, 0x1AE}, {0x91, 0x1AF},
    {0x52, 0x1CD}, {0x47, 0x01E}, {0x49, 0x19F}, {0x92, 0x1ED},
    {0x77, 0x01E}, {0x84, 0x1BF}, {0x53, 0x07F}, {0x4F, 0x18B},
    {0x51, 0x19E}, {0x93, 0x07F}, {0x75, 0x1AB}, {0x76, 0x1BE},
};

int16_t MouseReset() { return platform::mouse_reset() != 0 ? 1 : 0; }

void MouseShow() { platform::mouse_show(); }
void MouseHide() { platform::mouse_hide(); }
void PointerShow() { MouseShow(); }
void PointerHide() { MouseHide(); }

void MouseRead(PointerState* state) {
  const platform::MouseReading reading = platform::mouse_read();
  state->x = reading.column;
  state->y = static_cast<int16_t>(SCREEN_HEIGHT - reading.row);
  uint16_t buttons = 0;
  if (reading.buttons & platform::kDeviceButtonLeft) buttons += BUTTON_LEFT;
  if (reading.buttons & platform::kDeviceButtonRight) buttons += BUTTON_RIGHT;
  if (reading.buttons & platform::kDeviceButtonMiddle) {
    buttons += BUTTON_MIDDLE;
  }
  state->buttons = buttons;
}

uint16_t ReadKey() {
  const uint8_t ch = platform::key_read();
  if (ch != 0) return ch == 127 ? 8 : ch;
  const uint8_t extended = platform::key_read();
  for (const ExtendedKeyRow& row : ExtendedKeyTable) {
    if (row.extended == extended && row.code != 0) return row.code;
  }
  return 0;
}

void ReadClock(ClockReading* reading) {
  const platform::TimeOfDay time = platform::clock_time();
  reading->hour = time.hour;
  reading->minute = time.minute;
  reading->second = time.second;
  const platform::CalendarDate date = platform::clock_date();
  reading->day = date.day;
  reading->month = date.month;
  reading->year = static_cast<int16_t>(date.year);
}
