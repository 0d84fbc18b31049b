// Windows' key identifiers and modifier state in the host-neutral terms of
// the shared key table (hosts/kit/host_keys.h).
#pragma once

#include <cstdint>

#include "hosts/kit/host_keys.h"

namespace platform {

// The key of a WM_KEYDOWN/WM_SYSKEYDOWN: its virtual key, and its lParam,
// whose scan code and extended bit name the keypad's keys by their place
// (with Num Lock off Windows gives them the cursor keys' virtual keys).
HostKey win32_host_key(unsigned virtual_key, uint32_t lparam);

// Modifier keys held and toggled, as GetKeyState reports them.
struct Win32KeyState {
  bool shift = false;
  bool left_ctrl = false;
  bool right_ctrl = false;
  bool left_alt = false;
  bool right_alt = false;
  bool num_lock = false;
};
// AltGr comes as the right Alt with a left Ctrl of Windows' own: with the
// right Alt held only the right Ctrl counts as Ctrl.
KeyModifiers win32_key_modifiers(const Win32KeyState& state);

}  // namespace platform
