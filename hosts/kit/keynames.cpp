// Key names and the bytes a PC keyboard delivers for them. Every name is
// looked up in the tables below, so the replay script and the SDL backend
// agree on one source of key codes.
#include "hosts/kit/keynames.h"

#include <charconv>
#include <string_view>

namespace platform {

namespace {

// Keys that deliver one character.
struct CharKey {
  std::string_view name;
  uint8_t byte;
};

constexpr CharKey kCharKeys[] = {
    {"Space", 32},  {"Enter", 13},  {"Backspace", 8},
    {"Tab", 9},     {"Escape", 27}, {"Ctrl+Backspace", 127},
};

// Function keys: the extended code plain and with each modifier.
struct FunctionKey {
  std::string_view name;
  uint8_t plain, shift, ctrl, alt;
};

constexpr FunctionKey kFunctionKeys[] = {
    {"F1", 0x3B, 0x54, 0x5E, 0x68},  {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},  {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},  {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},  {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},  {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"F11", 0x85, 0x87, 0x89, 0x8B}, {"F12", 0x86, 0x88, 0x8A, 0x8C},
};

// Cursor and editing keys: the extended code plain and with Ctrl.
struct MotionKey {
  std::string_view name;
  uint8_t plain, ctrl;
};

constexpr MotionKey kMotionKeys[] = {
    {"Up", 0x48, 0x8D},       {"Left", 0x4B, 0x73},
    {"Right", 0x4D, 0x74},    {"Down", 0x50, 0x91},
    {"Home", 0x47, 0x77},     {"End", 0x4F, 0x75},
    {"PageUp", 0x49, 0x84},   {"PageDown", 0x51, 0x76},
    {"Insert", 0x52, 0x92},   {"Delete", 0x53, 0x93},
};

// Other extended keys with a name of their own.
struct ExtendedKey {
  std::string_view name;
  uint8_t code;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {"Shift+Tab", 0x0F},
};

// Alt+letter gives the letter's scan code: each keyboard row counts up from
// its first key.
struct LetterRow {
  std::string_view letters;
  uint8_t first_code;
};

constexpr LetterRow kAltLetterRows[] = {
    {"QWERTYUIOP", 0x10},
    {"ASDFGHJKL", 0x1E},
    {"ZXCVBNM", 0x2C},
};

constexpr std::string_view kShift = "Shift+";
constexpr std::string_view kCtrl = "Ctrl+";
constexpr std::string_view kAlt = "Alt+";
constexpr std::string_view kBytePrefix = "byte:";

constexpr KeyBytes char_key(uint8_t byte) { return KeyBytes{1, {byte, 0}}; }
constexpr KeyBytes extended_key(uint8_t code) { return KeyBytes{2, {0, code}}; }

// Splits a modifier prefix off name; true when it was there.
bool take_prefix(std::string_view& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  name.remove_prefix(prefix.size());
  return true;
}

bool is_upper_letter(std::string_view name) {
  return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
}

std::optional<KeyBytes> byte_token(std::string_view digits) {
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' &&
      (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  if (ec != std::errc{} || ptr != end || value > 255) return std::nullopt;
  return char_key(static_cast<uint8_t>(value));
}

std::optional<KeyBytes> function_token(std::string_view name,
                                      std::string_view modifier) {
  for (const FunctionKey& key : kFunctionKeys) {
    if (key.name != name) continue;
    if (modifier.empty()) return extended_key(key.plain);
    if (modifier == kShift) return extended_key(key.shift);
    if (modifier == kCtrl) return extended_key(key.ctrl);
    return extended_key(key.alt);
  }
  return std::nullopt;
}

std::optional<KeyBytes> motion_token(std::string_view name, bool ctrl) {
  for (const MotionKey& key : kMotionKeys) {
    if (key.name == name) return extended_key(ctrl ? key.ctrl : key.plain);
  }
  return std::nullopt;
}

std::optional<KeyBytes> alt_letter(char letter) {
  for (const LetterRow& row : kAltLetterRows) {
    const size_t at = row.letters.find(letter);
    if (at != std::string_view::npos) {
      return extended_key(static_cast<uint8_t>(row.first_code + at));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyBytes> key_token(std::string_view token) {
  if (token.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(token[0]);
    if (c > ' ' && c < 127) return char_key(c);
    return std::nullopt;
  }
  for (const CharKey& key : kCharKeys) {
    if (key.name == token) return char_key(key.byte);
  }
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.name == token) return extended_key(key.code);
  }
  if (token.substr(0, kBytePrefix.size()) == kBytePrefix) {
    return byte_token(token.substr(kBytePrefix.size()));
  }

  std::string_view rest = token;
  if (take_prefix(rest, kShift)) return function_token(rest, kShift);
  if (take_prefix(rest, kCtrl)) {
    if (is_upper_letter(rest)) return char_key(static_cast<uint8_t>(rest[0] - '@'));
    if (auto key = function_token(rest, kCtrl)) return key;
    return motion_token(rest, true);
  }
  if (take_prefix(rest, kAlt)) {
    if (is_upper_letter(rest)) return alt_letter(rest[0]);
    return function_token(rest, kAlt);
  }
  if (auto key = function_token(rest, {})) return key;
  return motion_token(rest, false);
}

}  // namespace platform
