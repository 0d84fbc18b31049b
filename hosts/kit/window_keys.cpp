// Which presses are the window's own, and what each asks of the host.
#include "hosts/kit/window_keys.h"

namespace platform {

WindowKey window_key(HostKey key, KeyModifiers modifiers) {
  if (is_fullscreen_toggle(key, modifiers)) return WindowKey::kFullscreen;
  if (key == HostKey::kPrintScreen) {
    // Alt+PrintScreen is the PC's system request key, and Ctrl with it is
    // the window system's on many desktops: both are left alone.
    if ((modifiers & (kModCtrl | kModAlt | kModAltGr)) != 0) return WindowKey::kNone;
    return (modifiers & kModShift) != 0 ? WindowKey::kScreenshotShown
                                        : WindowKey::kScreenshot;
  }
  const bool ctrl_alt = (modifiers & kModCtrl) != 0 &&
                        (modifiers & (kModAlt | kModAltGr)) != 0;
  if (!ctrl_alt) return WindowKey::kNone;
  switch (key) {
    case HostKey::kEquals:
    case HostKey::kKeypadPlus:
      return WindowKey::kScaleUp;
    case HostKey::kMinus:
    case HostKey::kKeypadMinus:
      return WindowKey::kScaleDown;
    case HostKey::kV:
      return WindowKey::kPaste;
    case HostKey::kS:
      // PrintScreen's second chord: desktops take PrintScreen for their
      // own screenshots, and leave this one alone.
      return (modifiers & kModShift) != 0 ? WindowKey::kScreenshotShown
                                          : WindowKey::kScreenshot;
    default:
      return WindowKey::kNone;
  }
}

void answer_window_key(WindowKey key, WindowKeyActions& host) {
  switch (key) {
    case WindowKey::kFullscreen:
      host.toggle_fullscreen();
      host.keep_settings();
      return;
    case WindowKey::kScaleUp:
      host.step_scale(+1);
      return;
    case WindowKey::kScaleDown:
      host.step_scale(-1);
      return;
    case WindowKey::kScreenshot:
      host.screenshot(false);
      return;
    case WindowKey::kScreenshotShown:
      host.screenshot(true);
      return;
    case WindowKey::kPaste:
      host.paste();
      return;
    case WindowKey::kNone:
      return;
  }
}

}  // namespace platform
