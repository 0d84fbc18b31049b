// The keys a windowed host answers itself, the same on every host: full
// screen, the window's size, screenshots and paste. Each is a press the PC
// keyboard gives the desktop nothing for, so taking it loses no key.
#pragma once

#include <cstdint>

#include "platform/host_keys.h"

namespace platform {

enum class WindowKey : uint8_t {
  kNone,             // the desktop's key
  kFullscreen,       // Alt+Enter
  kScaleUp,          // Ctrl+Alt+= (Plus) or Ctrl+Alt+keypad +
  kScaleDown,        // Ctrl+Alt+- or Ctrl+Alt+keypad -
  kScreenshot,       // PrintScreen: the 640 x 480 screen
  kScreenshotShown,  // Shift+PrintScreen: as the window shows it
  kPaste,            // Ctrl+Alt+V
};

WindowKey window_key(HostKey key, KeyModifiers modifiers);

}  // namespace platform
