// SDL keycodes, scancodes and modifier bits into the shared key table's
// identifiers; what each key gives is decided there, not here.
#include "hosts/sdl/sdl_keys.h"

namespace platform {
namespace {

// One row of the keycode lookup. Keycodes that fall in no consecutive run, or whose run is not
// used as one, are listed singly.
struct NamedKey {
  SDL_Keycode key;
  HostKey host_key;
};

// The keypad rows repeat kKeypadScancodes because a caller with only a keycode, or a press without
// a scancode, never reaches that table. A keycode should stand here once: the scan stops at its
// first match.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, HostKey::kEnter},
    {SDLK_KP_ENTER, HostKey::kKeypadEnter},
    {SDLK_BACKSPACE, HostKey::kBackspace},
    {SDLK_TAB, HostKey::kTab},
    {SDLK_ESCAPE, HostKey::kEscape},
    {SDLK_UP, HostKey::kUp},
    {SDLK_DOWN, HostKey::kDown},
    {SDLK_LEFT, HostKey::kLeft},
    {SDLK_RIGHT, HostKey::kRight},
    {SDLK_HOME, HostKey::kHome},
    {SDLK_END, HostKey::kEnd},
    {SDLK_PAGEUP, HostKey::kPageUp},
    {SDLK_PAGEDOWN, HostKey::kPageDown},
    {SDLK_INSERT, HostKey::kInsert},
    {SDLK_DELETE, HostKey::kDelete},
    {SDLK_SPACE, HostKey::kSpace},
    {SDLK_LEFTBRACKET, HostKey::kLeftBracket},
    {SDLK_BACKSLASH, HostKey::kBackslash},
    {SDLK_RIGHTBRACKET, HostKey::kRightBracket},
    {SDLK_MINUS, HostKey::kMinus},
    {SDLK_EQUALS, HostKey::kEquals},
    {SDLK_KP_0, HostKey::kKeypad0},
    {SDLK_KP_1, HostKey::kKeypad1},
    {SDLK_KP_2, HostKey::kKeypad2},
    {SDLK_KP_3, HostKey::kKeypad3},
    {SDLK_KP_4, HostKey::kKeypad4},
    {SDLK_KP_5, HostKey::kKeypad5},
    {SDLK_KP_6, HostKey::kKeypad6},
    {SDLK_KP_7, HostKey::kKeypad7},
    {SDLK_KP_8, HostKey::kKeypad8},
    {SDLK_KP_9, HostKey::kKeypad9},
    {SDLK_KP_PERIOD, HostKey::kKeypadDecimal},
    {SDLK_KP_PLUS, HostKey::kKeypadPlus},
    {SDLK_KP_MINUS, HostKey::kKeypadMinus},
    {SDLK_KP_MULTIPLY, HostKey::kKeypadMultiply},
    {SDLK_KP_DIVIDE, HostKey::kKeypadDivide},
    {SDLK_PRINTSCREEN, HostKey::kPrintScreen},
};

struct KeypadScancode {
  SDL_Scancode scancode;
  HostKey host_key;
};

// A key listed here is settled by its position, whatever keycode the layout gives it.
constexpr KeypadScancode kKeypadScancodes[] = {
    {SDL_SCANCODE_KP_0, HostKey::kKeypad0},
    {SDL_SCANCODE_KP_1, HostKey::kKeypad1},
    {SDL_SCANCODE_KP_2, HostKey::kKeypad2},
    {SDL_SCANCODE_KP_3, HostKey::kKeypad3},
    {SDL_SCANCODE_KP_4, HostKey::kKeypad4},
    {SDL_SCANCODE_KP_5, HostKey::kKeypad5},
    {SDL_SCANCODE_KP_6, HostKey::kKeypad6},
    {SDL_SCANCODE_KP_7, HostKey::kKeypad7},
    {SDL_SCANCODE_KP_8, HostKey::kKeypad8},
    {SDL_SCANCODE_KP_9, HostKey::kKeypad9},
    {SDL_SCANCODE_KP_PERIOD, HostKey::kKeypadDecimal},
    {SDL_SCANCODE_KP_PLUS, HostKey::kKeypadPlus},
    {SDL_SCANCODE_KP_MINUS, HostKey::kKeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, HostKey::kKeypadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, HostKey::kKeypadDivide},
    {SDL_SCANCODE_KP_ENTER, HostKey::kKeypadEnter},
};

// Holds only while HostKey numbers its letters, digits and function keys consecutively, in the
// same order as SDL; inserting an enumerator inside such a run would shift the keys after it. The
// callers check the range first.
HostKey offset_key(HostKey first, int by) {
  return static_cast<HostKey>(static_cast<int>(first) + by);
}

}  // namespace

HostKey sdl_host_key(SDL_Keycode key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return named.host_key;
  }
  // SDL names letter keys by their lowercase character, with Shift reported apart. SDLK_c is 99
  // and SDLK_a 97, so the result is kA + 2.
  if (key >= SDLK_a && key <= SDLK_z) {
    return offset_key(HostKey::kA, static_cast<int>(key - SDLK_a));
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return offset_key(HostKey::kDigit0, static_cast<int>(key - SDLK_0));
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return offset_key(HostKey::kF1, static_cast<int>(key - SDLK_F1));
  }
  // Keys without an identifier end here, F13 for example.
  return HostKey::kNone;
}

HostKey sdl_host_key(const SDL_Keysym& keysym) {
  for (const KeypadScancode& pad : kKeypadScancodes) {
    if (pad.scancode == keysym.scancode) return pad.host_key;
  }
  // SDL_SCANCODE_UNKNOWN matches no keypad row, so a synthesised press falls through to its
  // keycode, as do all keys off the keypad.
  return sdl_host_key(keysym.sym);
}

KeyModifiers sdl_key_modifiers(uint16_t mod) {
  KeyModifiers out = 0;
  // KMOD_SHIFT and KMOD_CTRL each cover the left and right bits, so either side sets the modifier.
  if ((mod & KMOD_SHIFT) != 0) out |= kModShift;
  if ((mod & KMOD_CTRL) != 0) out |= kModCtrl;
  if ((mod & KMOD_LALT) != 0) out |= kModAlt;
  // The Alts are tested apart and bits add up: KMOD_LCTRL with KMOD_RALT gives kModCtrl |
  // kModAltGr. Bits not tested here, such as Caps Lock, are dropped.
  if ((mod & KMOD_RALT) != 0) out |= kModAltGr;
  if ((mod & KMOD_NUM) != 0) out |= kModNumLock;
  return out;
}

}  // namespace platform
