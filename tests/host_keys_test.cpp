// The key table every host shares: host-neutral keys with modifiers into PC
// keyboard bytes, which presses type text of their own, and typed UTF-8 text
// into Latin-1 with a count of what was left out.
#include "hosts/kit/host_keys.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using platform::HostKey;
using platform::KeyModifiers;
using platform::kModAlt;
using platform::kModAltGr;
using platform::kModCtrl;
using platform::kModNumLock;
using platform::kModShift;
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(HostKey key, KeyModifiers modifiers) {
  const platform::KeyBytes bytes = platform::host_key_bytes(key, modifiers);
  return Bytes(bytes.bytes, bytes.bytes + bytes.count);
}

TEST(HostKeys, PressesGivePcBytes) {
  struct Case {
    HostKey key;
    KeyModifiers modifiers;
    Bytes bytes;
  } cases[] = {
      {HostKey::kEnter, 0, {13}},
      {HostKey::kKeypadEnter, kModShift, {13}},
      {HostKey::kEnter, kModCtrl, {10}},
      {HostKey::kBackspace, 0, {8}},
      {HostKey::kBackspace, kModCtrl, {127}},
      {HostKey::kBackspace, kModAlt, {0, 0x0E}},
      {HostKey::kTab, kModShift, {0, 0x0F}},
      {HostKey::kTab, kModCtrl, {0, 0x94}},
      {HostKey::kTab, kModAltGr, {0, 0xA5}},  // a non-typing key: either Alt
      {HostKey::kEscape, kModCtrl, {27}},
      {HostKey::kEscape, kModAlt, {0, 0x01}},
      // Letters: Ctrl and the left Alt only; alone, with Shift or AltGr
      // they type text.
      {HostKey::kA, kModCtrl, {1}},
      {HostKey::kZ, kModCtrl | kModShift, {26}},
      {HostKey::kQ, kModAlt, {0, 0x10}},
      {HostKey::kM, kModAlt, {0, 0x32}},
      {HostKey::kA, 0, {}},
      {HostKey::kA, kModShift, {}},
      {HostKey::kA, kModAltGr, {}},
      {HostKey::kA, kModAlt | kModCtrl, {}},
      // Digits: Alt forms, and Ctrl+2 and Ctrl+6 as on a PC.
      {HostKey::kDigit1, kModAlt, {0, 0x78}},
      {HostKey::kDigit9, kModAlt, {0, 0x80}},
      {HostKey::kDigit0, kModAlt, {0, 0x81}},
      {HostKey::kDigit2, kModCtrl, {0, 0x03}},
      {HostKey::kDigit6, kModCtrl, {30}},
      {HostKey::kDigit5, kModCtrl, {}},
      {HostKey::kDigit5, 0, {}},
      {HostKey::kSpace, 0, {}},
      {HostKey::kSpace, kModCtrl, {32}},
      {HostKey::kLeftBracket, kModCtrl, {27}},
      {HostKey::kBackslash, kModCtrl, {28}},
      {HostKey::kRightBracket, kModCtrl, {29}},
      {HostKey::kMinus, kModCtrl, {31}},
      {HostKey::kMinus, kModAlt, {0, 0x82}},
      {HostKey::kEquals, kModAlt, {0, 0x83}},
      {HostKey::kEquals, kModCtrl, {}},
      // Function keys: Alt before Ctrl before Shift.
      {HostKey::kF1, 0, {0, 0x3B}},
      {HostKey::kF10, kModShift, {0, 0x5D}},
      {HostKey::kF12, kModCtrl, {0, 0x8A}},
      {HostKey::kF1, kModAltGr | kModCtrl, {0, 0x68}},
      // Cursor and editing keys.
      {HostKey::kUp, kModShift, {0, 0x48}},
      {HostKey::kDown, kModCtrl, {0, 0x91}},
      {HostKey::kLeft, kModAlt, {0, 0x9B}},
      {HostKey::kRight, kModAlt, {0, 0x9D}},
      {HostKey::kHome, 0, {0, 0x47}},
      {HostKey::kEnd, kModCtrl, {0, 0x75}},
      {HostKey::kPageUp, kModAlt, {0, 0x99}},
      {HostKey::kPageDown, kModCtrl, {0, 0x76}},
      {HostKey::kInsert, 0, {0, 0x52}},
      {HostKey::kDelete, kModCtrl, {0, 0x93}},
      // The keypad: editing keys without Num Lock (or with Shift turning
      // it round); with it the digits type text, the decimal key gives '.'.
      {HostKey::kKeypad8, 0, {0, 0x48}},
      {HostKey::kKeypad8, kModNumLock, {}},
      {HostKey::kKeypad8, kModNumLock | kModShift, {0, 0x48}},
      {HostKey::kKeypad8, kModShift, {}},
      {HostKey::kKeypad4, kModNumLock | kModCtrl, {0, 0x73}},
      {HostKey::kKeypad0, 0, {0, 0x52}},
      {HostKey::kKeypad5, 0, {}},
      {HostKey::kKeypad7, kModAlt, {}},
      {HostKey::kKeypadDecimal, 0, {0, 0x53}},
      {HostKey::kKeypadDecimal, kModNumLock, {'.'}},
      {HostKey::kKeypadDecimal, kModShift, {'.'}},
      {HostKey::kKeypadDecimal, kModNumLock | kModShift, {0, 0x53}},
      {HostKey::kKeypadDecimal, kModNumLock | kModCtrl, {0, 0x93}},
      {HostKey::kKeypadPlus, kModNumLock, {}},
      {HostKey::kKeypadDivide, kModCtrl, {}},
      {HostKey::kNone, kModCtrl, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BytesOf(c.key, c.modifiers), c.bytes)
        << "key " << static_cast<int>(c.key) << " modifiers "
        << static_cast<int>(c.modifiers);
  }
}

TEST(HostKeys, WhichPressesTypeTheProgramsText) {
  struct Case {
    HostKey key;
    KeyModifiers modifiers;
    bool types_text;
  } cases[] = {
      {HostKey::kA, 0, true},
      {HostKey::kA, kModShift, true},
      {HostKey::kA, kModAltGr, true},  // AltGr types characters
      {HostKey::kA, kModCtrl, false},
      {HostKey::kA, kModAlt, false},
      {HostKey::kNone, 0, true},  // a key the table does not know
      {HostKey::kNone, kModCtrl, false},
      {HostKey::kKeypad1, kModNumLock, true},
      // Whatever the layout prints on it, the decimal key gives '.'.
      {HostKey::kKeypadDecimal, kModNumLock, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::host_key_types_text(c.key, c.modifiers), c.types_text)
        << "key " << static_cast<int>(c.key) << " modifiers "
        << static_cast<int>(c.modifiers);
  }
}

TEST(HostKeys, AltEnterTogglesFullScreen) {
  EXPECT_TRUE(platform::is_fullscreen_toggle(HostKey::kEnter, kModAlt));
  EXPECT_TRUE(platform::is_fullscreen_toggle(HostKey::kKeypadEnter, kModAltGr));
  EXPECT_FALSE(platform::is_fullscreen_toggle(HostKey::kEnter, kModCtrl));
  EXPECT_FALSE(platform::is_fullscreen_toggle(HostKey::kF4, kModAlt));
}

TEST(HostKeys, TypedTextBecomesLatin1) {
  struct Case {
    std::string_view utf8;
    size_t capacity;
    Bytes bytes;
    size_t dropped;
  } cases[] = {
      {"A", 8, {65}, 0},
      {"1+2=", 8, {'1', '+', '2', '='}, 0},
      {"\xC3\x97\xC3\xB7", 8, {0xD7, 0xF7}, 0},  // multiplication, division
      {"\xC2\xA0\xC3\xBF", 8, {0xA0, 0xFF}, 0},  // Latin-1's first, last
      {"\xE2\x82\xAC", 8, {}, 1},                // euro sign: not Latin-1
      {"a\xF0\x9F\x98\x80z", 8, {'a', 'z'}, 1},
      {"\x7F\t\n\xC2\x85", 8, {}, 4},            // control characters
      {"\x80x", 8, {'x'}, 1},                    // stray continuation byte
      {"\xC3", 8, {}, 1},                        // cut short at the end
      {"\xC3z", 8, {'z'}, 1},                    // cut short by a character
      {"abcdef", 4, {'a', 'b', 'c', 'd'}, 2},    // what does not fit
      {std::string_view("a\0b", 3), 8, {'a', 'b'}, 1},
      {"", 8, {}, 0},
  };
  for (const Case& c : cases) {
    uint8_t out[8] = {};
    const platform::TypedText typed =
        platform::latin1_from_utf8(c.utf8, out, c.capacity);
    EXPECT_EQ(Bytes(out, out + typed.written), c.bytes) << c.utf8;
    EXPECT_EQ(typed.dropped, c.dropped) << c.utf8;
  }
}

}  // namespace
