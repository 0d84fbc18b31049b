// SDL's key identifiers and modifier bits in the host-neutral terms of the
// shared key table (hosts/kit/host_keys.h).
#pragma once

#include <SDL.h>

#include "hosts/kit/host_keys.h"

namespace platform {

// The key of a press. The keypad is taken by its physical key (scancode),
// so the layout cannot turn its decimal key into a comma; a press without
// a scancode (synthesised) is taken by its keycode.
HostKey sdl_host_key(const SDL_Keysym& keysym);
HostKey sdl_host_key(SDL_Keycode key);

// SDL's KMOD_* bits as the table's modifiers: the left Alt as Alt, the
// right one as AltGr.
KeyModifiers sdl_key_modifiers(uint16_t mod);

}  // namespace platform
