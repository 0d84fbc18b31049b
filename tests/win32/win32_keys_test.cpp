// Win32 key translation: virtual keys with their modifiers and WM_CHAR
// units into the bytes a PC keyboard delivers.
#include <gtest/gtest.h>
#include <windows.h>

#include "hosts/win32/win32_keys.h"

namespace {

using platform::KeyBytes;
using platform::Win32Modifiers;

KeyBytes Bytes(uint8_t a, uint8_t b) { return KeyBytes{2, {a, b}}; }

constexpr Win32Modifiers kNone{};
constexpr Win32Modifiers kShift{true, false, false};
constexpr Win32Modifiers kCtrl{false, true, false};
constexpr Win32Modifiers kAlt{false, false, true};

struct KeyCase {
  unsigned virtual_key;
  Win32Modifiers mods;
  KeyBytes bytes;
};

TEST(Win32Keys, ExtendedKeysGiveTheirPcCodes) {
  const KeyCase cases[] = {
      {VK_F1, kNone, Bytes(0, 0x3B)},      {VK_F10, kShift, Bytes(0, 0x5D)},
      {VK_F12, kCtrl, Bytes(0, 0x8A)},     {VK_F1, kAlt, Bytes(0, 0x68)},
      {VK_UP, kNone, Bytes(0, 0x48)},      {VK_DOWN, kNone, Bytes(0, 0x50)},
      {VK_LEFT, kCtrl, Bytes(0, 0x73)},    {VK_HOME, kNone, Bytes(0, 0x47)},
      {VK_HOME, kShift, Bytes(0, 0x47)},   {VK_DELETE, kNone, Bytes(0, 0x53)},
      {VK_DELETE, kCtrl, Bytes(0, 0x93)},  {VK_NEXT, kNone, Bytes(0, 0x51)},
      {VK_INSERT, kNone, Bytes(0, 0x52)},  {VK_TAB, kShift, Bytes(0, 0x0F)},
      {'A', kAlt, Bytes(0, 0x1E)},         {'M', kAlt, Bytes(0, 0x32)},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(platform::translate_virtual_key(c.virtual_key, c.mods), c.bytes)
        << "virtual key " << c.virtual_key;
  }
}

TEST(Win32Keys, KeysThatTypeGiveNothingOfTheirOwn) {
  // Their bytes come from WM_CHAR.
  for (unsigned key : {unsigned{'A'}, unsigned{'7'}, unsigned{VK_RETURN},
                       unsigned{VK_BACK}, unsigned{VK_TAB}, unsigned{VK_ESCAPE},
                       unsigned{VK_SPACE}, unsigned{VK_NUMPAD7}}) {
    EXPECT_EQ(platform::translate_virtual_key(key, kNone).count, 0) << key;
    if (key != VK_TAB) {  // Shift+Tab has a code of its own
      EXPECT_EQ(platform::translate_virtual_key(key, kShift).count, 0) << key;
    }
  }
  EXPECT_EQ(platform::translate_virtual_key('A', kCtrl).count, 0);
  EXPECT_EQ(platform::translate_virtual_key(VK_SHIFT, kShift).count, 0);
}

TEST(Win32Keys, CharactersAreLatin1) {
  EXPECT_EQ(platform::translate_char('A'), 65);
  EXPECT_EQ(platform::translate_char(8), 8);      // Backspace
  EXPECT_EQ(platform::translate_char(13), 13);    // Enter
  EXPECT_EQ(platform::translate_char(1), 1);      // Ctrl+A
  EXPECT_EQ(platform::translate_char(127), 127);  // Ctrl+Backspace
  EXPECT_EQ(platform::translate_char(0xE9), 0xE9);  // e acute
  EXPECT_EQ(platform::translate_char(0xFF), 0xFF);
  EXPECT_EQ(platform::translate_char(0x20AC), 0);  // the euro sign
  EXPECT_EQ(platform::translate_char(0xD83D), 0);  // half of a surrogate pair
}

TEST(Win32Keys, AltEnterTogglesFullScreen) {
  EXPECT_TRUE(platform::is_fullscreen_toggle(VK_RETURN, kAlt));
  EXPECT_FALSE(platform::is_fullscreen_toggle(VK_RETURN, kNone));
  EXPECT_FALSE(platform::is_fullscreen_toggle(VK_RETURN, Win32Modifiers{false, true, true}));
}

}  // namespace
