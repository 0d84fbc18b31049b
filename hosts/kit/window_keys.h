// The keys a windowed host answers itself, the same on every host: full
// screen, the window's size, screenshots and paste. Each is a press the PC
// keyboard gives the desktop nothing for, so taking it loses no key.
#pragma once

#include <cstdint>

#include "hosts/kit/host_keys.h"

namespace platform {

enum class WindowKey : uint8_t {
  kNone,             // the desktop's key
  kFullscreen,       // Alt+Enter
  kScaleUp,          // Ctrl+Alt+= (Plus) or Ctrl+Alt+keypad +
  kScaleDown,        // Ctrl+Alt+- or Ctrl+Alt+keypad -
  kScreenshot,       // PrintScreen or Ctrl+Alt+S: the 640 x 480 screen
  kScreenshotShown,  // Shift+PrintScreen or Ctrl+Alt+Shift+S: as shown
  kPaste,            // Ctrl+Alt+V
};

WindowKey window_key(HostKey key, KeyModifiers modifiers);

// What a windowed host does for its own keys.
class WindowKeyActions {
 public:
  virtual void toggle_fullscreen() = 0;
  virtual void step_scale(int step) = 0;  // +1 bigger, -1 smaller
  virtual void screenshot(bool as_shown) = 0;
  virtual void paste() = 0;
  // Writes the window's scale and full screen to the settings file when
  // they differ from what it holds.
  virtual void keep_settings() = 0;

 protected:
  ~WindowKeyActions() = default;
};

// Does what a press of `key` asks of the host: a change of full screen is
// kept in the settings at once.
void answer_window_key(WindowKey key, WindowKeyActions& host);

}  // namespace platform
