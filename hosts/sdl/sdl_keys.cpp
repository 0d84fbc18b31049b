// SDL key presses and typed text into PC keyboard bytes. Keys are named
// first and the name looked up in the shared key table, so a key typed in
// the window and the same key in a replay script give the same bytes.
#include "hosts/sdl/sdl_keys.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// One key's forms as key names (several names are delivered in turn, e.g.
// "byte:0 byte:0x9B"); null gives nothing. `typed` keys type a character
// when pressed alone or with Shift, which comes as text input instead.
struct KeyForms {
  SDL_Keycode key;
  bool typed;
  const char* plain;
  const char* shift;
  const char* ctrl;
  const char* alt;
};

constexpr KeyForms kKeyForms[] = {
    {SDLK_RETURN, false, "Enter", "Enter", "byte:10", nullptr},
    {SDLK_KP_ENTER, false, "Enter", "Enter", "byte:10", nullptr},
    {SDLK_BACKSPACE, false, "Backspace", "Backspace", "Ctrl+Backspace",
     "byte:0 byte:0x0E"},
    {SDLK_TAB, false, "Tab", "Shift+Tab", "byte:0 byte:0x94",
     "byte:0 byte:0xA5"},
    {SDLK_ESCAPE, false, "Escape", "Escape", "Escape", "byte:0 byte:0x01"},
    {SDLK_UP, false, "Up", "Up", "Ctrl+Up", "byte:0 byte:0x98"},
    {SDLK_DOWN, false, "Down", "Down", "Ctrl+Down", "byte:0 byte:0xA0"},
    {SDLK_LEFT, false, "Left", "Left", "Ctrl+Left", "byte:0 byte:0x9B"},
    {SDLK_RIGHT, false, "Right", "Right", "Ctrl+Right", "byte:0 byte:0x9D"},
    {SDLK_HOME, false, "Home", "Home", "Ctrl+Home", "byte:0 byte:0x97"},
    {SDLK_END, false, "End", "End", "Ctrl+End", "byte:0 byte:0x9F"},
    {SDLK_PAGEUP, false, "PageUp", "PageUp", "Ctrl+PageUp", "byte:0 byte:0x99"},
    {SDLK_PAGEDOWN, false, "PageDown", "PageDown", "Ctrl+PageDown",
     "byte:0 byte:0xA1"},
    {SDLK_INSERT, false, "Insert", "Insert", "Ctrl+Insert", "byte:0 byte:0xA2"},
    {SDLK_DELETE, false, "Delete", "Delete", "Ctrl+Delete", "byte:0 byte:0xA3"},
    {SDLK_SPACE, true, nullptr, nullptr, "Space", "Space"},
    {SDLK_LEFTBRACKET, true, nullptr, nullptr, "byte:27", nullptr},
    {SDLK_BACKSLASH, true, nullptr, nullptr, "byte:28", nullptr},
    {SDLK_RIGHTBRACKET, true, nullptr, nullptr, "byte:29", nullptr},
    {SDLK_MINUS, true, nullptr, nullptr, "byte:31", "byte:0 byte:0x82"},
    {SDLK_EQUALS, true, nullptr, nullptr, nullptr, "byte:0 byte:0x83"},
    {SDLK_2, true, nullptr, nullptr, "byte:0 byte:0x03", "byte:0 byte:0x79"},
    {SDLK_6, true, nullptr, nullptr, "byte:30", "byte:0 byte:0x7D"},
};

// The keypad's second meaning, as with Num Lock off.
struct KeypadKey {
  SDL_Keycode key;
  const char* name;
};

constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_0, "Insert"}, {SDLK_KP_1, "End"},    {SDLK_KP_2, "Down"},
    {SDLK_KP_3, "PageDown"}, {SDLK_KP_4, "Left"}, {SDLK_KP_5, nullptr},
    {SDLK_KP_6, "Right"},  {SDLK_KP_7, "Home"},   {SDLK_KP_8, "Up"},
    {SDLK_KP_9, "PageUp"}, {SDLK_KP_PERIOD, "Delete"},
};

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

// The left Alt is Alt; the right one is AltGr on many layouts and types
// characters, so for typed keys only the left one makes an Alt form.
bool alt_for(bool typed, uint16_t mod) {
  return (mod & (typed ? KMOD_LALT : KMOD_ALT)) != 0;
}

KeyBytes translate_keypad(const KeypadKey& pad, uint16_t mod) {
  if (pad.name == nullptr || (mod & KMOD_ALT) != 0) return {};
  char name[24];
  if ((mod & KMOD_CTRL) != 0) {
    std::snprintf(name, sizeof name, "Ctrl+%s", pad.name);
    return bytes_of(name);
  }
  // Shift turns Num Lock round for the keypad, as on a PC; the digit
  // meaning arrives as typed text.
  bool numlock = (mod & KMOD_NUM) != 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  if (numlock != shift) return {};
  return bytes_of(pad.name);
}

}  // namespace

KeyBytes translate_key(SDL_Keycode key, uint16_t mod) {
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  char name[24];

  for (const KeyForms& forms : kKeyForms) {
    if (forms.key != key) continue;
    const char* form = alt_for(forms.typed, mod) ? forms.alt
                       : ctrl                    ? forms.ctrl
                       : shift                   ? forms.shift
                                                 : forms.plain;
    return bytes_of(form);
  }
  for (const KeypadKey& pad : kKeypad) {
    if (pad.key == key) return translate_keypad(pad, mod);
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    int number = static_cast<int>(key - SDLK_F1) + 1;
    const char* prefix = (mod & KMOD_ALT) != 0 ? "Alt+"
                         : ctrl                ? "Ctrl+"
                         : shift               ? "Shift+"
                                               : "";
    std::snprintf(name, sizeof name, "%sF%d", prefix, number);
    return bytes_of(name);
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    char letter = static_cast<char>('A' + (key - SDLK_a));
    if (alt_for(true, mod)) {
      if (ctrl) return {};
      std::snprintf(name, sizeof name, "Alt+%c", letter);
      return bytes_of(name);
    }
    if (!ctrl) return {};
    std::snprintf(name, sizeof name, "Ctrl+%c", letter);
    return bytes_of(name);
  }
  if (key >= SDLK_0 && key <= SDLK_9 && alt_for(true, mod)) {
    // Alt+1 ... Alt+9, Alt+0: PC codes 0x78 ... 0x81.
    int code = key == SDLK_0 ? 0x81 : 0x78 + static_cast<int>(key - SDLK_1);
    std::snprintf(name, sizeof name, "byte:0 byte:%d", code);
    return bytes_of(name);
  }
  return {};
}

size_t translate_text(const char* utf8, uint16_t mod, uint8_t* out,
                      size_t capacity) {
  if ((mod & (KMOD_CTRL | KMOD_LALT)) != 0) return 0;
  size_t written = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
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
      continue;
    }
    ++p;
    bool whole = true;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        whole = false;
        break;
      }
      code = (code << 6) | (*p & 0x3Fu);
    }
    if (!whole) continue;
    bool latin1 = (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
    if (latin1 && written < capacity) out[written++] = static_cast<uint8_t>(code);
  }
  return written;
}

bool is_fullscreen_toggle(SDL_Keycode key, uint16_t mod) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

}  // namespace platform
