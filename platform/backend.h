// The contract a host backend fills in: a display to show the screen memory
// on, the mouse device, the keyboard bytes, the clock and the console.
// Everything above it (raster drawing, pointer visibility, key waiting
// semantics) is common code in platform/, so the desktop behaves the same on
// every backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/raster.h"

namespace platform {

// Mouse device reading in the device's own terms: column and row counted
// from the top-left pixel, buttons as the PC mouse service reports them.
inline constexpr uint16_t kDeviceButtonLeft = 1;
inline constexpr uint16_t kDeviceButtonRight = 2;
inline constexpr uint16_t kDeviceButtonMiddle = 4;

struct MouseReading {
  int16_t column = 0;
  int16_t row = 0;
  uint16_t buttons = 0;
};

// A mouse driver puts its pointer in the middle of the screen at reset,
// with no button down: where every host's device starts.
inline constexpr MouseReading kMouseAtReset{kScreenColumns / 2, kScreenRows / 2, 0};

struct TimeOfDay {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

struct CalendarDate {
  uint16_t year = 2000;  // all four digits
  uint8_t month = 1;
  uint8_t day = 1;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Display. open_display() is asked when graphics mode is entered; false
  // means no screen can be shown and graphics mode fails.
  virtual bool open_display() = 0;
  virtual void close_display() = 0;
  // Returns at the start of the display's next refresh.
  virtual void wait_retrace() = 0;

  // Mouse device. read_mouse() is an input poll.
  virtual bool mouse_present() = 0;
  virtual MouseReading read_mouse() = 0;

  // Keyboard. key_waiting() is an input poll and consumes nothing;
  // read_key_byte() consumes one byte (an extended key is 0, then its PC
  // extended code) and is called only after key_waiting() said yes.
  virtual bool key_waiting() = 0;
  virtual uint8_t read_key_byte() = 0;
  // How many bytes read_key_byte() would give now, looked at without
  // polling (a recorder takes them all at one poll). Default: none known,
  // so only a key_waiting() that said yes gives one.
  virtual size_t key_bytes_buffered() { return 0; }

  // Clock.
  virtual TimeOfDay time_of_day() = 0;
  virtual CalendarDate date() = 0;

  // Console (standard output in a real run).
  virtual void console_write(std::string_view text) = 0;

  // True once the host wants the program to end abnormally (script ran out,
  // window closed, SIGINT/SIGTERM). Checked after every input poll.
  virtual bool end_requested() = 0;

  // Told whenever the pointer visibility level changes, so a backend that
  // draws the pointer itself can refresh. Default: nothing to do.
  virtual void pointer_visibility_changed(int /*level*/) {}

  // While a script plays in the window, the pointer drawn is the one the
  // program is handed, not the user's: the reading to draw, or null to
  // draw the device's again. Default: nothing to do.
  virtual void draw_pointer_at(const MouseReading* /*reading*/) {}
};

}  // namespace platform
