// Windows' keys in the shared key table's terms: virtual keys and scan
// codes to host keys (the keypad by its place), modifier state to the
// table's modifiers (AltGr apart from Ctrl+Alt), and what they give.
#include <gtest/gtest.h>
#include <windows.h>

#include "hosts/win32/win32_keys.h"

namespace {

using platform::HostKey;
using platform::KeyBytes;
using platform::Win32KeyState;

// lParam of a key message: scan code, and the extended bit.
uint32_t Lparam(unsigned scan_code, bool extended) {
  return 1u | scan_code << 16 | (extended ? 1u << 24 : 0u);
}

TEST(Win32Keys, VirtualKeysAndScanCodesName) {
  struct Case {
    unsigned virtual_key;
    uint32_t lparam;
    HostKey key;
  } cases[] = {
      {'A', Lparam(0x1E, false), HostKey::kA},
      {'Z', Lparam(0x2C, false), HostKey::kZ},
      {'7', Lparam(0x08, false), HostKey::kDigit7},
      {VK_F1, Lparam(0x3B, false), HostKey::kF1},
      {VK_F12, Lparam(0x58, false), HostKey::kF12},
      {VK_RETURN, Lparam(0x1C, false), HostKey::kEnter},
      {VK_RETURN, Lparam(0x1C, true), HostKey::kKeypadEnter},
      {VK_HOME, Lparam(0x47, true), HostKey::kHome},  // the grey key
      {VK_HOME, Lparam(0x47, false), HostKey::kKeypad7},  // Num Lock off
      {VK_NUMPAD7, Lparam(0x47, false), HostKey::kKeypad7},  // Num Lock on
      {VK_DELETE, Lparam(0x53, true), HostKey::kDelete},
      {VK_DELETE, Lparam(0x53, false), HostKey::kKeypadDecimal},
      {VK_CLEAR, Lparam(0x4C, false), HostKey::kKeypad5},
      {VK_DIVIDE, Lparam(0x35, true), HostKey::kKeypadDivide},
      {VK_OEM_MINUS, Lparam(0x0C, false), HostKey::kMinus},
      {VK_OEM_2, Lparam(0x35, false), HostKey::kNone},  // '/': text only
      {VK_SHIFT, Lparam(0x2A, false), HostKey::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::win32_host_key(c.virtual_key, c.lparam), c.key)
        << "virtual key " << c.virtual_key;
  }
}

TEST(Win32Keys, ModifierStates) {
  using namespace platform;
  const auto mods = [](Win32KeyState s) { return win32_key_modifiers(s); };
  EXPECT_EQ(mods({}), 0);
  EXPECT_EQ(mods({true, false, false, false, false, false}), kModShift);
  EXPECT_EQ(mods({false, true, false, false, false, false}), kModCtrl);
  EXPECT_EQ(mods({false, false, true, false, false, false}), kModCtrl);
  EXPECT_EQ(mods({false, false, false, true, false, false}), kModAlt);
  // AltGr: Windows holds a left Ctrl of its own with the right Alt.
  EXPECT_EQ(mods({false, true, false, false, true, false}), kModAltGr);
  EXPECT_EQ(mods({false, true, true, false, true, false}), kModAltGr | kModCtrl);
  EXPECT_EQ(mods({false, false, false, false, false, true}), kModNumLock);
}

TEST(Win32Keys, PressesGiveThePcBytes) {
  using namespace platform;
  struct Case {
    unsigned virtual_key;
    uint32_t lparam;
    Win32KeyState state;
    KeyBytes bytes;
  } cases[] = {
      {VK_F1, Lparam(0x3B, false), {}, {2, {0, 0x3B}}},
      {VK_F10, Lparam(0x44, false), {true, false, false, false, false, false}, {2, {0, 0x5D}}},
      {VK_UP, Lparam(0x48, true), {}, {2, {0, 0x48}}},
      {VK_HOME, Lparam(0x47, false), {}, {2, {0, 0x47}}},  // keypad, Num Lock off
      {VK_RETURN, Lparam(0x1C, false), {}, {1, {13, 0}}},
      {VK_BACK, Lparam(0x0E, false), {}, {1, {8, 0}}},
      {'A', Lparam(0x1E, false), {false, true, false, false, false, false}, {1, {1, 0}}},
      {'A', Lparam(0x1E, false), {false, false, false, true, false, false}, {2, {0, 0x1E}}},
      {VK_TAB, Lparam(0x0F, false), {true, false, false, false, false, false}, {2, {0, 0x0F}}},
  };
  for (const auto& c : cases) {
    const HostKey key = win32_host_key(c.virtual_key, c.lparam);
    EXPECT_EQ(host_key_bytes(key, win32_key_modifiers(c.state)), c.bytes)
        << "virtual key " << c.virtual_key;
  }
  // Letters alone and with AltGr type text instead.
  const HostKey a = win32_host_key('A', Lparam(0x1E, false));
  EXPECT_EQ(host_key_bytes(a, 0).count, 0);
  EXPECT_TRUE(host_key_types_text(a, 0));
  EXPECT_TRUE(host_key_types_text(a, win32_key_modifiers({false, true, false, false, true, false})));
  EXPECT_FALSE(host_key_types_text(a, kModCtrl));
}

}  // namespace
