// Key translation for the Win32 backend: the keys that a PC delivers as an
// extended code (function, cursor and editing keys, Alt+letter, Shift+Tab)
// come from WM_KEYDOWN/WM_SYSKEYDOWN; everything that types a character
// comes from WM_CHAR, as Latin-1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keynames.h"

namespace platform {

struct Win32Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the left Alt; AltGr types text
};

// The bytes a key press gives; count 0 when the key gives nothing of its
// own (it types a character through WM_CHAR, or has no PC code). The
// keypad's keys with Num Lock off arrive as the cursor and editing keys,
// and give their codes as on a PC; with Num Lock on they type digits.
KeyBytes translate_virtual_key(unsigned virtual_key, Win32Modifiers mods);

// One UTF-16 unit of WM_CHAR as the byte the program reads: Latin-1 and
// the control characters a PC keyboard types; 0 for anything else.
uint8_t translate_char(unsigned unit);

// True for the Alt+Enter press that toggles full screen.
bool is_fullscreen_toggle(unsigned virtual_key, Win32Modifiers mods);

}  // namespace platform
