// Key translation for the SDL backend: SDL key presses and typed text into
// the bytes a PC keyboard delivers, through the shared table of key names.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/keynames.h"

namespace platform {

// The bytes a key press gives with the modifiers held (SDL KMOD_* bits).
// Count 0 when the key gives nothing here: either it has no PC code, or it
// is a typed character that arrives as text input instead.
KeyBytes translate_key(SDL_Keycode key, uint16_t mod);

// Typed text (UTF-8) as Latin-1 bytes into out; characters outside Latin-1
// and control characters are dropped. mod is the modifier state of the key
// press that typed it: with Ctrl or the left Alt held a key is not a typed
// character (translate_key gives its PC form). Returns the bytes written.
size_t translate_text(const char* utf8, uint16_t mod, uint8_t* out,
                      size_t capacity);

// True for the Alt+Enter press that toggles full screen; it never reaches
// the program.
bool is_fullscreen_toggle(SDL_Keycode key, uint16_t mod);

}  // namespace platform
