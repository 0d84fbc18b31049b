// The browser's key translation: KeyboardEvent code, key and modifiers in,
// the PC keyboard's bytes out.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct KeyCase {
  const char* what;
  const char* code;
  const char* key;
  uint32_t modifiers;
  std::vector<uint8_t> bytes;  // empty: the press gives nothing
};

constexpr uint32_t kShift = kWebShift;
constexpr uint32_t kCtrl = kWebCtrl;
constexpr uint32_t kAlt = kWebAlt;
constexpr uint32_t kAltGr = kWebAltGraph;

const KeyCase kCases[] = {
    {"letter", "KeyA", "a", 0, {97}},
    {"capital", "KeyA", "A", kShift, {65}},
    {"ctrl letter", "KeyA", "a", kCtrl, {1}},
    {"ctrl z", "KeyZ", "z", kCtrl, {26}},
    {"alt letter", "KeyA", "a", kAlt, {0, 0x1E}},
    {"ctrl alt letter", "KeyA", "a", kCtrl | kAlt, {}},
    {"altgr character, reported with ctrl and alt", "KeyQ", "@",
     kAltGr | kCtrl | kAlt, {64}},
    {"latin-1 from a layout", "Semicolon", "\xC3\xB6", 0, {0xF6}},
    {"latin-1 on a digit key", "Digit2", "\xC3\xA9", 0, {0xE9}},
    {"latin-1 without a key place", "", "\xC3\x9F", 0, {0xDF}},
    {"outside latin-1 dropped", "KeyE", "\xE2\x82\xAC", kAltGr, {}},
    {"outside latin-1, astral, dropped", "", "\xF0\x9F\x98\x80", 0, {}},
    {"digit", "Digit7", "7", 0, {'7'}},
    {"alt digit", "Digit1", "1", kAlt, {0, 0x78}},
    {"alt zero", "Digit0", "0", kAlt, {0, 0x81}},
    {"space", "Space", " ", 0, {32}},
    {"ctrl space", "Space", " ", kCtrl, {32}},
    {"ctrl left bracket", "BracketLeft", "[", kCtrl, {27}},
    {"enter", "Enter", "Enter", 0, {13}},
    {"ctrl enter", "Enter", "Enter", kCtrl, {10}},
    {"backspace", "Backspace", "Backspace", 0, {8}},
    {"ctrl backspace", "Backspace", "Backspace", kCtrl, {127}},
    {"tab", "Tab", "Tab", 0, {9}},
    {"shift tab", "Tab", "Tab", kShift, {0, 0x0F}},
    {"escape", "Escape", "Escape", 0, {27}},
    {"f1", "F1", "F1", 0, {0, 0x3B}},
    {"shift f10", "F10", "F10", kShift, {0, 0x5D}},
    {"ctrl f12", "F12", "F12", kCtrl, {0, 0x8A}},
    {"alt f4", "F4", "F4", kAlt, {0, 0x6B}},
    {"no f13", "F13", "F13", 0, {}},
    {"up", "ArrowUp", "ArrowUp", 0, {0, 0x48}},
    {"ctrl up", "ArrowUp", "ArrowUp", kCtrl, {0, 0x8D}},
    {"home", "Home", "Home", 0, {0, 0x47}},
    {"delete", "Delete", "Delete", 0, {0, 0x53}},
    {"page down", "PageDown", "PageDown", 0, {0, 0x51}},
    {"keypad digit with num lock", "Numpad1", "1", 0, {'1'}},
    {"keypad end without num lock", "Numpad1", "End", 0, {0, 0x4F}},
    {"keypad end, shift turning num lock round", "Numpad1", "End", kShift,
     {0, 0x4F}},
    {"keypad ctrl home", "Numpad7", "Home", kCtrl, {0, 0x77}},
    {"keypad 5 without num lock", "Numpad5", "Clear", 0, {}},
    {"keypad decimal is a point whatever the layout", "NumpadDecimal", ",",
     0, {'.'}},
    {"keypad decimal without num lock", "NumpadDecimal", "Delete", 0,
     {0, 0x53}},
    {"keypad plus", "NumpadAdd", "+", 0, {'+'}},
    {"keypad enter", "NumpadEnter", "Enter", 0, {13}},
    {"a modifier alone", "ShiftLeft", "Shift", kShift, {}},
    {"with the system key", "KeyA", "a", kWebMeta, {}},
    {"a dead key", "BracketRight", "Dead", 0, {}},
    {"an unknown key", "Unidentified", "Unidentified", 0, {}},
};

TEST(WebKeys, TranslatesKeyboardEventsToPcBytes) {
  for (const KeyCase& c : kCases) {
    const KeyBytes got = translate_web_key(c.code, c.key, c.modifiers);
    const std::vector<uint8_t> bytes(got.bytes, got.bytes + got.count);
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

TEST(WebKeys, NamesEveryPlaceTheSharedTableKnows) {
  EXPECT_EQ(web_host_key("KeyA"), HostKey::kA);
  EXPECT_EQ(web_host_key("Digit9"), HostKey::kDigit9);
  EXPECT_EQ(web_host_key("Numpad0"), HostKey::kKeypad0);
  EXPECT_EQ(web_host_key("F12"), HostKey::kF12);
  EXPECT_EQ(web_host_key("F0"), HostKey::kNone);
  EXPECT_EQ(web_host_key("Key"), HostKey::kNone);
  EXPECT_EQ(web_host_key("Keya"), HostKey::kNone);
  EXPECT_EQ(web_host_key(""), HostKey::kNone);
}

}  // namespace
}  // namespace platform
