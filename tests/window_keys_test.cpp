// The window's own keys: which presses they are, that the desktop would
// have received nothing for any of them, and what each asks of the host.
#include <gtest/gtest.h>

#include <string>

#include "hosts/kit/host_keys.h"
#include "hosts/kit/window_keys.h"

namespace {

using platform::HostKey;
using platform::WindowKey;
constexpr platform::KeyModifiers kShift = platform::kModShift;
constexpr platform::KeyModifiers kCtrl = platform::kModCtrl;
constexpr platform::KeyModifiers kAlt = platform::kModAlt;
constexpr platform::KeyModifiers kAltGr = platform::kModAltGr;

TEST(WindowKeys, EachKeyAndItsNeighbours) {
  struct Case {
    HostKey key;
    platform::KeyModifiers modifiers;
    WindowKey expected;
  };
  const Case cases[] = {
      {HostKey::kPrintScreen, 0, WindowKey::kScreenshot},
      {HostKey::kPrintScreen, kShift, WindowKey::kScreenshotShown},
      {HostKey::kPrintScreen, kAlt, WindowKey::kNone},
      {HostKey::kPrintScreen, kCtrl, WindowKey::kNone},
      {HostKey::kEquals, kCtrl | kAlt, WindowKey::kScaleUp},
      {HostKey::kEquals, kCtrl | kAlt | kShift, WindowKey::kScaleUp},  // Plus
      {HostKey::kKeypadPlus, kCtrl | kAlt, WindowKey::kScaleUp},
      {HostKey::kMinus, kCtrl | kAlt, WindowKey::kScaleDown},
      {HostKey::kKeypadMinus, kCtrl | kAltGr, WindowKey::kScaleDown},
      {HostKey::kV, kCtrl | kAlt, WindowKey::kPaste},
      {HostKey::kS, kCtrl | kAlt, WindowKey::kScreenshot},
      {HostKey::kS, kCtrl | kAlt | kShift, WindowKey::kScreenshotShown},
      {HostKey::kS, kCtrl, WindowKey::kNone},
      {HostKey::kS, kAlt | kShift, WindowKey::kNone},
      {HostKey::kEnter, kAlt, WindowKey::kFullscreen},
      {HostKey::kV, kCtrl, WindowKey::kNone},
      {HostKey::kV, kAlt, WindowKey::kNone},
      {HostKey::kEquals, kCtrl, WindowKey::kNone},
      {HostKey::kMinus, kAlt, WindowKey::kNone},
      {HostKey::kKeypadPlus, 0, WindowKey::kNone},
      {HostKey::kC, kCtrl | kAlt, WindowKey::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::window_key(c.key, c.modifiers), c.expected)
        << static_cast<int>(c.key) << " with " << int{c.modifiers};
    if (c.expected == WindowKey::kNone || c.expected == WindowKey::kFullscreen) continue;
    // Taking the key costs the desktop nothing: no bytes, or (Alt with =
    // and -) an extended code the keyboard service reads as 0 and the
    // desktop drops. (Any text the press types the host drops with it.)
    const platform::KeyBytes bytes = platform::host_key_bytes(c.key, c.modifiers);
    const bool dropped = bytes.count == 0 ||
                         (bytes.count == 2 && bytes.bytes[0] == 0 &&
                          (bytes.bytes[1] == 0x82 || bytes.bytes[1] == 0x83));
    EXPECT_TRUE(dropped) << static_cast<int>(c.key) << " with " << int{c.modifiers};
  }
}

// What the host was asked to do, in order.
class Actions final : public platform::WindowKeyActions {
 public:
  std::string done;
  void toggle_fullscreen() override { done += "fullscreen "; }
  void step_scale(int step) override { done += "scale" + std::to_string(step) + " "; }
  void screenshot(bool as_shown) override { done += as_shown ? "shown-shot " : "shot "; }
  void paste() override { done += "paste "; }
  void keep_settings() override { done += "keep "; }
};

TEST(WindowKeys, EachAsksItsActionOfTheHost) {
  const struct {
    WindowKey key;
    const char* done;
  } cases[] = {
      {WindowKey::kNone, ""},
      {WindowKey::kFullscreen, "fullscreen keep "},
      {WindowKey::kScaleUp, "scale1 "},
      {WindowKey::kScaleDown, "scale-1 "},
      {WindowKey::kScreenshot, "shot "},
      {WindowKey::kScreenshotShown, "shown-shot "},
      {WindowKey::kPaste, "paste "},
  };
  for (const auto& c : cases) {
    Actions host;
    platform::answer_window_key(c.key, host);
    EXPECT_EQ(host.done, c.done) << static_cast<int>(c.key);
  }
}

}  // namespace
