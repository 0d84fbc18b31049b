// The replay script: one command a line, parsed whole before a run. A '#'
// at the start of a line or after a space or tab starts a comment, except
// in a `text` line, which types everything after its first space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/backend.h"

namespace platform {

struct ScriptLine {
  enum class Kind : uint8_t { kPointer, kKeys, kRun, kClock, kShot };
  Kind kind = Kind::kRun;
  int line_number = 0;
  // kPointer: y-up position, clamped to the screen, and device button bits.
  int16_t x = 0;
  int16_t y = 0;
  uint16_t device_buttons = 0;
  // kKeys (from `key` and `text`): the bytes put into the keyboard buffer.
  std::vector<uint8_t> bytes;
  // kRun: input polls to let pass.
  uint64_t count = 0;
  // kClock
  TimeOfDay time{};
  CalendarDate date{};
  bool has_date = false;
  // kShot
  std::string name;
};

struct Script {
  std::string name;  // the SCRIPT in "SCRIPT:LINE: ..." messages
  std::vector<ScriptLine> lines;
};

// Parses the whole text; on error returns "SCRIPT:LINE: what is wrong".
std::variant<Script, std::string> parse_script(std::string_view text,
                                               std::string_view script_name);

}  // namespace platform
