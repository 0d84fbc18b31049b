// One line for the user on stderr, flushed at once: the window's keys and
// the start's refusals are read as they come.
#pragma once

#include <string_view>

namespace platform {

// Writes `line` and a line end to stderr; an empty line writes nothing.
// When the console's text shares stderr's file (a terminal) and stopped
// inside a line, the line starts on a fresh one.
void tell_user(std::string_view line);

// A host's console wrote `text` to stdout.
void console_text_written(std::string_view text);

}  // namespace platform
