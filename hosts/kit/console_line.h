// One line for the user on stderr, flushed at once: the window's keys and
// the start's refusals are read as they come.
#pragma once

#include <string_view>

namespace platform {

// Writes `line` and a line end to stderr; an empty line writes nothing.
void tell_user(std::string_view line);

}  // namespace platform
