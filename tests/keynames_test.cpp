// Key names: the bytes a PC keyboard delivers for each named key, and the
// names that are refused.
#include "hosts/kit/keynames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::key_token;
using platform::KeyBytes;

KeyBytes Char(uint8_t byte) { return KeyBytes{1, {byte, 0}}; }
KeyBytes Ext(uint8_t code) { return KeyBytes{2, {0, code}}; }

TEST(KeyNames, TokensGiveKeyboardBytes) {
  struct Case {
    const char* token;
    KeyBytes bytes;
  };
  const Case cases[] = {
      {"a", Char('a')},
      {"A", Char('A')},
      {"!", Char('!')},
      {"~", Char('~')},
      {"#", Char('#')},
      {"+", Char('+')},
      {"Space", Char(32)},
      {"Enter", Char(13)},
      {"Backspace", Char(8)},
      {"Tab", Char(9)},
      {"Escape", Char(27)},
      {"Ctrl+Backspace", Char(127)},
      {"Ctrl+A", Char(1)},
      {"Ctrl+M", Char(13)},
      {"Ctrl+Z", Char(26)},
      {"F1", Ext(0x3B)},
      {"F10", Ext(0x44)},
      {"F11", Ext(0x85)},
      {"F12", Ext(0x86)},
      {"Shift+F1", Ext(0x54)},
      {"Shift+F10", Ext(0x5D)},
      {"Shift+F11", Ext(0x87)},
      {"Shift+F12", Ext(0x88)},
      {"Ctrl+F1", Ext(0x5E)},
      {"Ctrl+F10", Ext(0x67)},
      {"Ctrl+F11", Ext(0x89)},
      {"Ctrl+F12", Ext(0x8A)},
      {"Alt+F1", Ext(0x68)},
      {"Alt+F10", Ext(0x71)},
      {"Alt+F11", Ext(0x8B)},
      {"Alt+F12", Ext(0x8C)},
      {"Up", Ext(0x48)},
      {"Left", Ext(0x4B)},
      {"Right", Ext(0x4D)},
      {"Down", Ext(0x50)},
      {"Ctrl+Left", Ext(0x73)},
      {"Ctrl+Right", Ext(0x74)},
      {"Ctrl+Up", Ext(0x8D)},
      {"Ctrl+Down", Ext(0x91)},
      {"Home", Ext(0x47)},
      {"End", Ext(0x4F)},
      {"PageUp", Ext(0x49)},
      {"PageDown", Ext(0x51)},
      {"Insert", Ext(0x52)},
      {"Delete", Ext(0x53)},
      {"Ctrl+Home", Ext(0x77)},
      {"Ctrl+End", Ext(0x75)},
      {"Ctrl+PageUp", Ext(0x84)},
      {"Ctrl+PageDown", Ext(0x76)},
      {"Ctrl+Insert", Ext(0x92)},
      {"Ctrl+Delete", Ext(0x93)},
      {"Shift+Tab", Ext(0x0F)},
      {"Alt+Q", Ext(0x10)},
      {"Alt+P", Ext(0x19)},
      {"Alt+A", Ext(0x1E)},
      {"Alt+L", Ext(0x26)},
      {"Alt+Z", Ext(0x2C)},
      {"Alt+M", Ext(0x32)},
      {"byte:0", Char(0)},
      {"byte:35", Char(35)},
      {"byte:255", Char(255)},
      {"byte:0x0", Char(0)},
      {"byte:0xD7", Char(0xD7)},
      {"byte:0Xff", Char(0xFF)},
  };
  for (const Case& c : cases) {
    const auto bytes = key_token(c.token);
    ASSERT_TRUE(bytes.has_value()) << c.token;
    EXPECT_EQ(*bytes, c.bytes) << c.token;
  }
}

TEST(KeyNames, EveryAltLetterHasItsScanCode) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const uint8_t first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const std::string token = std::string("Alt+") + rows[r][i];
      EXPECT_EQ(key_token(token), Ext(static_cast<uint8_t>(first[r] + i)))
          << token;
    }
  }
}

TEST(KeyNames, UnknownTokensAreRefused) {
  const std::vector<std::string> refused = {
      "",          " ",         std::string(1, '\0'), "\x7F",  "\xD7",
      "ab",        "f1",        "F0",                 "F13",   "enter",
      "SPACE",     "Ctrl+a",    "Ctrl+",              "Ctrl+1", "Alt+a",
      "Alt+1",     "Alt+Left",  "Shift+Left",         "Shift+A", "Ctrl+Tab",
      "Shift+",    "Ctrl+Shift+F1", "byte:",          "byte:256", "byte:-1",
      "byte:0x",   "byte:0x100", "byte:1x",           "byte:+1", "byte: 1",
      "byte:99999999999999999999", "Byte:1",
  };
  for (const std::string& token : refused) {
    EXPECT_FALSE(key_token(token).has_value()) << '"' << token << '"';
  }
}

}  // namespace
