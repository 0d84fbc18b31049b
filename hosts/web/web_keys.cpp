// Browser keys into PC keyboard bytes. A key is named first and the name
// looked up in the shared key table, so a key typed in the page, the same
// key in the window and in a replay script give the same bytes. Extended
// keys are known by their place (KeyboardEvent.code), typed characters by
// what they type (KeyboardEvent.key), the keypad by what it means now (its
// key), as a PC keyboard's Num Lock decides.
#include "hosts/web/web_keys.h"

#include <cstdio>

namespace platform {
namespace {

// One key's forms as key names (several names are delivered in turn, e.g.
// "byte:0 byte:0x9B"); null gives nothing.
struct KeyForms {
  std::string_view code;
  const char* plain;
  const char* shift;
  const char* ctrl;
  const char* alt;
};

constexpr KeyForms kKeyForms[] = {
    {"Enter", "Enter", "Enter", "byte:10", nullptr},
    {"NumpadEnter", "Enter", "Enter", "byte:10", nullptr},
    {"Backspace", "Backspace", "Backspace", "Ctrl+Backspace", "byte:0 byte:0x0E"},
    {"Tab", "Tab", "Shift+Tab", "byte:0 byte:0x94", "byte:0 byte:0xA5"},
    {"Escape", "Escape", "Escape", "Escape", "byte:0 byte:0x01"},
    {"ArrowUp", "Up", "Up", "Ctrl+Up", "byte:0 byte:0x98"},
    {"ArrowDown", "Down", "Down", "Ctrl+Down", "byte:0 byte:0xA0"},
    {"ArrowLeft", "Left", "Left", "Ctrl+Left", "byte:0 byte:0x9B"},
    {"ArrowRight", "Right", "Right", "Ctrl+Right", "byte:0 byte:0x9D"},
    {"Home", "Home", "Home", "Ctrl+Home", "byte:0 byte:0x97"},
    {"End", "End", "End", "Ctrl+End", "byte:0 byte:0x9F"},
    {"PageUp", "PageUp", "PageUp", "Ctrl+PageUp", "byte:0 byte:0x99"},
    {"PageDown", "PageDown", "PageDown", "Ctrl+PageDown", "byte:0 byte:0xA1"},
    {"Insert", "Insert", "Insert", "Ctrl+Insert", "byte:0 byte:0xA2"},
    {"Delete", "Delete", "Delete", "Ctrl+Delete", "byte:0 byte:0xA3"},
};

// Typed keys whose Ctrl or Alt form is a PC code of its own.
struct ControlForms {
  std::string_view code;
  const char* ctrl;
  const char* alt;
};

constexpr ControlForms kControlForms[] = {
    {"Space", "Space", "Space"},
    {"BracketLeft", "byte:27", nullptr},
    {"Backslash", "byte:28", nullptr},
    {"BracketRight", "byte:29", nullptr},
    {"Minus", "byte:31", "byte:0 byte:0x82"},
    {"Equal", nullptr, "byte:0 byte:0x83"},
    {"Digit2", "byte:0 byte:0x03", "byte:0 byte:0x79"},
    {"Digit6", "byte:30", "byte:0 byte:0x7D"},
};

// What the keypad's keys mean with Num Lock off (their key), as PC names.
struct KeypadMeaning {
  std::string_view key;
  const char* name;
};

constexpr KeypadMeaning kKeypad[] = {
    {"Insert", "Insert"},     {"End", "End"},         {"ArrowDown", "Down"},
    {"PageDown", "PageDown"}, {"ArrowLeft", "Left"},  {"ArrowRight", "Right"},
    {"Home", "Home"},         {"ArrowUp", "Up"},      {"PageUp", "PageUp"},
    {"Delete", "Delete"},
};

// Appends the bytes of each space-separated key name in names.
KeyBytes BytesOf(const char* names) {
  KeyBytes out;
  if (names == nullptr) return out;
  std::string_view rest(names);
  while (!rest.empty()) {
    const size_t end = rest.find(' ');
    const std::optional<KeyBytes> one = key_token(rest.substr(0, end));
    // All or nothing: a lone 0 would swallow the next key as its code.
    if (!one || out.count + one->count > 2) return {};
    for (uint8_t i = 0; i < one->count; ++i) out.bytes[out.count++] = one->bytes[i];
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

// Decodes one UTF-8 character at text[*at]; false for a malformed one,
// which is then skipped.
bool NextCharacter(std::string_view text, size_t* at, uint32_t* code) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  size_t extra = 0;
  uint32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    value = lead & 0x1Fu;
    extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    value = lead & 0x0Fu;
    extra = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    value = lead & 0x07u;
    extra = 3;
  } else {
    ++*at;
    return false;
  }
  ++*at;
  for (size_t i = 0; i < extra; ++i, ++*at) {
    if (*at >= text.size() ||
        (static_cast<unsigned char>(text[*at]) & 0xC0u) != 0x80u) {
      return false;
    }
    value = (value << 6) | (static_cast<unsigned char>(text[*at]) & 0x3Fu);
  }
  *code = value;
  return true;
}

bool TypedLatin1(uint32_t code) {
  return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
}

}  // namespace

KeyBytes translate_web_key(std::string_view code, std::string_view key,
                           uint32_t modifiers) {
  if ((modifiers & kWebMeta) != 0) return {};  // the system's, not ours
  // AltGr types characters; some systems report it as Ctrl and Alt.
  const bool alt_graph = (modifiers & kWebAltGraph) != 0;
  const bool ctrl = (modifiers & kWebCtrl) != 0 && !alt_graph;
  const bool alt = (modifiers & kWebAlt) != 0 && !alt_graph;
  const bool shift = (modifiers & kWebShift) != 0;
  char name[24];

  if (code.starts_with("Numpad") && code != "NumpadEnter") {
    for (const KeypadMeaning& pad : kKeypad) {
      if (pad.key != key) continue;
      if (alt) return {};
      std::snprintf(name, sizeof name, "%s%s", ctrl ? "Ctrl+" : "", pad.name);
      return BytesOf(name);
    }
    // Otherwise the keypad types its character (a digit, an operator).
  }
  for (const KeyForms& forms : kKeyForms) {
    if (forms.code != code) continue;
    return BytesOf(alt ? forms.alt : ctrl ? forms.ctrl : shift ? forms.shift : forms.plain);
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' &&
      code[1] <= '9') {
    int number = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return {};
      number = number * 10 + (c - '0');
    }
    if (number > 12) return {};
    std::snprintf(name, sizeof name, "%sF%d",
                  alt ? "Alt+" : ctrl ? "Ctrl+" : shift ? "Shift+" : "", number);
    return BytesOf(name);
  }
  if (ctrl || alt) {
    for (const ControlForms& forms : kControlForms) {
      if (forms.code == code) return BytesOf(alt ? forms.alt : forms.ctrl);
    }
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' &&
        code[3] <= 'Z') {
      if (alt && ctrl) return {};
      std::snprintf(name, sizeof name, "%s+%c", alt ? "Alt" : "Ctrl", code[3]);
      return BytesOf(name);
    }
    if (alt && code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' &&
        code[5] <= '9') {
      // Alt+1 ... Alt+9, Alt+0: PC codes 0x78 ... 0x81.
      const int pc = code[5] == '0' ? 0x81 : 0x78 + (code[5] - '1');
      std::snprintf(name, sizeof name, "byte:0 byte:%d", pc);
      return BytesOf(name);
    }
    return {};
  }
  // A typed character: key holds exactly one.
  size_t at = 0;
  uint32_t typed = 0;
  if (key.empty() || !NextCharacter(key, &at, &typed) || at != key.size() ||
      !TypedLatin1(typed)) {
    return {};
  }
  return KeyBytes{1, {static_cast<uint8_t>(typed), 0}};
}

}  // namespace platform
