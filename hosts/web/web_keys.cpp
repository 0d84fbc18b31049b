// Browser keys into PC keyboard bytes. Extended keys and the Ctrl and Alt
// forms are known by the key's place (KeyboardEvent.code) through the shared
// key table; a typed character by what it types (KeyboardEvent.key); the
// keypad by what it means now (its key), as a PC keyboard's Num Lock decides.
#include "hosts/web/web_keys.h"

namespace platform {
namespace {

struct CodeKey {
  std::string_view code;
  HostKey key;
};

constexpr CodeKey kCodes[] = {
    {"Space", HostKey::kSpace},
    {"BracketLeft", HostKey::kLeftBracket},
    {"Backslash", HostKey::kBackslash},
    {"BracketRight", HostKey::kRightBracket},
    {"Minus", HostKey::kMinus},
    {"Equal", HostKey::kEquals},
    {"Enter", HostKey::kEnter},
    {"Backspace", HostKey::kBackspace},
    {"Tab", HostKey::kTab},
    {"Escape", HostKey::kEscape},
    {"ArrowUp", HostKey::kUp},
    {"ArrowDown", HostKey::kDown},
    {"ArrowLeft", HostKey::kLeft},
    {"ArrowRight", HostKey::kRight},
    {"Home", HostKey::kHome},
    {"End", HostKey::kEnd},
    {"PageUp", HostKey::kPageUp},
    {"PageDown", HostKey::kPageDown},
    {"Insert", HostKey::kInsert},
    {"Delete", HostKey::kDelete},
    {"NumpadDecimal", HostKey::kKeypadDecimal},
    {"NumpadAdd", HostKey::kKeypadPlus},
    {"NumpadSubtract", HostKey::kKeypadMinus},
    {"NumpadMultiply", HostKey::kKeypadMultiply},
    {"NumpadDivide", HostKey::kKeypadDivide},
    {"NumpadEnter", HostKey::kKeypadEnter},
};

HostKey offset(HostKey first, int by) {
  return static_cast<HostKey>(static_cast<int>(first) + by);
}

bool is_keypad_with_meaning(HostKey key) {
  return (key >= HostKey::kKeypad0 && key <= HostKey::kKeypad9) ||
         key == HostKey::kKeypadDecimal;
}

// One character exactly: a key's text rather than a key's name.
bool one_character(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

HostKey web_host_key(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return offset(HostKey::kA, code[3] - 'A');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return offset(HostKey::kDigit0, code[5] - '0');
  }
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return offset(HostKey::kKeypad0, code[6] - '0');
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int number = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return HostKey::kNone;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 12) return offset(HostKey::kF1, number - 1);
    return HostKey::kNone;
  }
  for (const CodeKey& entry : kCodes) {
    if (entry.code == code) return entry.key;
  }
  return HostKey::kNone;
}

KeyBytes translate_web_key(std::string_view code, std::string_view key,
                           uint32_t modifiers) {
  if ((modifiers & kWebMeta) != 0) return {};  // the system's, not ours
  const HostKey host = web_host_key(code);
  KeyModifiers held = 0;
  if ((modifiers & kWebShift) != 0) held |= kModShift;
  if ((modifiers & kWebAltGraph) != 0) {
    // AltGr types characters; some systems report it as Ctrl and Alt too.
    held |= kModAltGr;
  } else {
    if ((modifiers & kWebCtrl) != 0) held |= kModCtrl;
    if ((modifiers & kWebAlt) != 0) held |= kModAlt;
  }
  // The page is told what a keypad key means, not the Num Lock state: a
  // character is Num Lock's meaning (which Shift turns round), a name such
  // as "End" the editing one.
  if (is_keypad_with_meaning(host) && one_character(key) != ((held & kModShift) != 0)) {
    held |= kModNumLock;
  }
  const KeyBytes bytes = host_key_bytes(host, held);
  if (bytes.count != 0) return bytes;
  if (!one_character(key) || !host_key_types_text(host, held)) return {};
  uint8_t typed[4];
  const TypedText text = latin1_from_utf8(key, typed, sizeof typed);
  if (text.written != 1 || text.dropped != 0) return {};
  return KeyBytes{1, {typed[0], 0}};
}

}  // namespace platform
