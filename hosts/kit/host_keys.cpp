// Host keys into PC keyboard bytes. Each key's forms are key names looked
// up in the shared key table, so this file holds which name a press means,
// never a key code of its own.
#include "hosts/kit/host_keys.h"

#include <cstdio>

namespace platform {
namespace {

// One key's forms as key names (several names are delivered in turn, e.g.
// "byte:0 byte:0x9B"); null gives nothing. `typed` keys type a character
// when pressed alone or with Shift, which comes as host text instead.
struct KeyForms {
  HostKey key;
  bool typed;
  const char* plain;
  const char* shift;
  const char* ctrl;
  const char* alt;
};

constexpr KeyForms kKeyForms[] = {
    {HostKey::kEnter, false, "Enter", "Enter", "byte:10", nullptr},
    {HostKey::kKeypadEnter, false, "Enter", "Enter", "byte:10", nullptr},
    {HostKey::kBackspace, false, "Backspace", "Backspace", "Ctrl+Backspace",
     "byte:0 byte:0x0E"},
    {HostKey::kTab, false, "Tab", "Shift+Tab", "byte:0 byte:0x94",
     "byte:0 byte:0xA5"},
    {HostKey::kEscape, false, "Escape", "Escape", "Escape", "byte:0 byte:0x01"},
    {HostKey::kUp, false, "Up", "Up", "Ctrl+Up", "byte:0 byte:0x98"},
    {HostKey::kDown, false, "Down", "Down", "Ctrl+Down", "byte:0 byte:0xA0"},
    {HostKey::kLeft, false, "Left", "Left", "Ctrl+Left", "byte:0 byte:0x9B"},
    {HostKey::kRight, false, "Right", "Right", "Ctrl+Right", "byte:0 byte:0x9D"},
    {HostKey::kHome, false, "Home", "Home", "Ctrl+Home", "byte:0 byte:0x97"},
    {HostKey::kEnd, false, "End", "End", "Ctrl+End", "byte:0 byte:0x9F"},
    {HostKey::kPageUp, false, "PageUp", "PageUp", "Ctrl+PageUp",
     "byte:0 byte:0x99"},
    {HostKey::kPageDown, false, "PageDown", "PageDown", "Ctrl+PageDown",
     "byte:0 byte:0xA1"},
    {HostKey::kInsert, false, "Insert", "Insert", "Ctrl+Insert",
     "byte:0 byte:0xA2"},
    {HostKey::kDelete, false, "Delete", "Delete", "Ctrl+Delete",
     "byte:0 byte:0xA3"},
    {HostKey::kSpace, true, nullptr, nullptr, "Space", "Space"},
    {HostKey::kLeftBracket, true, nullptr, nullptr, "byte:27", nullptr},
    {HostKey::kBackslash, true, nullptr, nullptr, "byte:28", nullptr},
    {HostKey::kRightBracket, true, nullptr, nullptr, "byte:29", nullptr},
    {HostKey::kMinus, true, nullptr, nullptr, "byte:31", "byte:0 byte:0x82"},
    {HostKey::kEquals, true, nullptr, nullptr, nullptr, "byte:0 byte:0x83"},
    {HostKey::kDigit2, true, nullptr, nullptr, "byte:0 byte:0x03",
     "byte:0 byte:0x79"},
    {HostKey::kDigit6, true, nullptr, nullptr, "byte:30", "byte:0 byte:0x7D"},
};

// The keypad's editing meaning, as with Num Lock off; keys with none only
// type their character.
struct KeypadKey {
  HostKey key;
  const char* name;
};

constexpr KeypadKey kKeypad[] = {
    {HostKey::kKeypad0, "Insert"},   {HostKey::kKeypad1, "End"},
    {HostKey::kKeypad2, "Down"},     {HostKey::kKeypad3, "PageDown"},
    {HostKey::kKeypad4, "Left"},     {HostKey::kKeypad5, nullptr},
    {HostKey::kKeypad6, "Right"},    {HostKey::kKeypad7, "Home"},
    {HostKey::kKeypad8, "Up"},       {HostKey::kKeypad9, "PageUp"},
    {HostKey::kKeypadDecimal, "Delete"},
};

// The keypad's decimal key with Num Lock: a PC gives '.', whatever the
// host's layout prints on the key.
constexpr const char* kKeypadDecimalChar = ".";

bool in_range(HostKey key, HostKey first, HostKey last) {
  return key >= first && key <= last;
}

int offset(HostKey key, HostKey first) {
  return static_cast<int>(key) - static_cast<int>(first);
}

// Appends the bytes of each space-separated key name in names.
KeyBytes bytes_of(const char* names) {
  KeyBytes out;
  if (names == nullptr) return out;
  std::string_view rest(names);
  while (!rest.empty()) {
    size_t end = rest.find(' ');
    std::string_view name = rest.substr(0, end);
    std::optional<KeyBytes> one = key_token(name);
    // All or nothing: a lone 0 would swallow the next key as its code.
    if (!one || out.count + one->count > 2) return {};
    for (uint8_t i = 0; i < one->count; ++i) out.bytes[out.count++] = one->bytes[i];
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

// For typed keys only the left Alt makes an Alt form (AltGr types).
bool alt_for(bool typed, KeyModifiers modifiers) {
  return (modifiers & (typed ? kModAlt : kModAlt | kModAltGr)) != 0;
}

KeyBytes keypad_bytes(const KeypadKey& pad, KeyModifiers modifiers) {
  if (pad.name == nullptr || (modifiers & (kModAlt | kModAltGr)) != 0) return {};
  char name[24];
  if ((modifiers & kModCtrl) != 0) {
    std::snprintf(name, sizeof name, "Ctrl+%s", pad.name);
    return bytes_of(name);
  }
  // Shift turns Num Lock round for the keypad, as on a PC; the digits'
  // meaning arrives as typed text.
  const bool numlock = (modifiers & kModNumLock) != 0;
  const bool shift = (modifiers & kModShift) != 0;
  if (numlock != shift) {
    return pad.key == HostKey::kKeypadDecimal ? bytes_of(kKeypadDecimalChar)
                                              : KeyBytes{};
  }
  return bytes_of(pad.name);
}

}  // namespace

KeyBytes host_key_bytes(HostKey key, KeyModifiers modifiers) {
  const bool ctrl = (modifiers & kModCtrl) != 0;
  const bool shift = (modifiers & kModShift) != 0;
  char name[24];

  for (const KeyForms& forms : kKeyForms) {
    if (forms.key != key) continue;
    const char* form = alt_for(forms.typed, modifiers) ? forms.alt
                       : ctrl                          ? forms.ctrl
                       : shift                         ? forms.shift
                                                       : forms.plain;
    return bytes_of(form);
  }
  for (const KeypadKey& pad : kKeypad) {
    if (pad.key == key) return keypad_bytes(pad, modifiers);
  }
  if (in_range(key, HostKey::kF1, HostKey::kF12)) {
    const char* prefix = (modifiers & (kModAlt | kModAltGr)) != 0 ? "Alt+"
                         : ctrl                                   ? "Ctrl+"
                         : shift                                  ? "Shift+"
                                                                  : "";
    std::snprintf(name, sizeof name, "%sF%d", prefix,
                  offset(key, HostKey::kF1) + 1);
    return bytes_of(name);
  }
  if (in_range(key, HostKey::kA, HostKey::kZ)) {
    const char letter = static_cast<char>('A' + offset(key, HostKey::kA));
    if (alt_for(true, modifiers)) {
      if (ctrl) return {};
      std::snprintf(name, sizeof name, "Alt+%c", letter);
      return bytes_of(name);
    }
    if (!ctrl) return {};
    std::snprintf(name, sizeof name, "Ctrl+%c", letter);
    return bytes_of(name);
  }
  if (in_range(key, HostKey::kDigit0, HostKey::kDigit9) &&
      alt_for(true, modifiers)) {
    // Alt+1 ... Alt+9, Alt+0: PC codes 0x78 ... 0x81.
    const int digit = offset(key, HostKey::kDigit0);
    const int code = digit == 0 ? 0x81 : 0x78 + digit - 1;
    std::snprintf(name, sizeof name, "byte:0 byte:%d", code);
    return bytes_of(name);
  }
  return {};
}

bool host_key_types_text(HostKey key, KeyModifiers modifiers) {
  if ((modifiers & (kModCtrl | kModAlt)) != 0) return false;
  return key != HostKey::kKeypadDecimal;
}

bool is_fullscreen_toggle(HostKey key, KeyModifiers modifiers) {
  return (key == HostKey::kEnter || key == HostKey::kKeypadEnter) &&
         (modifiers & (kModAlt | kModAltGr)) != 0;
}

TypedText latin1_from_utf8(std::string_view utf8, uint8_t* out,
                           size_t capacity) {
  TypedText result;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    uint32_t code;
    int extra;
    if (*p < 0x80) {
      code = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      code = *p & 0x1Fu;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0Fu;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      code = *p & 0x07u;
      extra = 3;
    } else {
      ++p;  // a stray continuation byte
      ++result.dropped;
      continue;
    }
    ++p;
    bool whole = true;
    for (int i = 0; i < extra; ++i, ++p) {
      if (p == end || (*p & 0xC0) != 0x80) {
        whole = false;
        break;
      }
      code = (code << 6) | (*p & 0x3Fu);
    }
    const bool latin1 =
        whole && ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF));
    if (latin1 && result.written < capacity) {
      out[result.written++] = static_cast<uint8_t>(code);
    } else {
      ++result.dropped;
    }
  }
  return result;
}

}  // namespace platform
