// The desktop's own picture format, shared by the constant resources and
// the code that draws them.
//
// An Image is referred to by a pointer to its width byte; the height byte
// follows, then width x height pixel values, bottom row first. Values 0 to 3
// draw as colours 0, 8, 7 and 15; any other value is transparent.
#pragma once

#include <cstdint>

using Image = uint8_t;
