// The one key table of every host: a host names the key it was given with a
// host-neutral identifier and the modifiers held, and gets the bytes a PC
// keyboard delivers, through the key names of hosts/kit/keynames.h (so a key
// typed on any host and the same key in a replay script give the same
// bytes). Typed characters arrive as host text; latin1_from_utf8 turns that
// text into the keyboard's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hosts/kit/keynames.h"

namespace platform {

// Every key that yields PC bytes on some host. A host maps its own key
// identifiers (SDL keycodes and scancodes, KeyboardEvent.code, VK_*) to
// these; any other key is kNone and gives nothing.
enum class HostKey : uint8_t {
  kNone,
  // Letters and digits of the main block, for their Ctrl and Alt forms
  // (alone or with Shift they type text).
  kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
  kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
  kDigit0, kDigit1, kDigit2, kDigit3, kDigit4,
  kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
  // Punctuation keys with Ctrl or Alt forms, by their place on a US board.
  kSpace, kLeftBracket, kBackslash, kRightBracket, kMinus, kEquals,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kEnter, kBackspace, kTab, kEscape,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  // The numeric keypad, by physical key (not by what the layout prints).
  kKeypad0, kKeypad1, kKeypad2, kKeypad3, kKeypad4,
  kKeypad5, kKeypad6, kKeypad7, kKeypad8, kKeypad9,
  kKeypadDecimal, kKeypadPlus, kKeypadMinus, kKeypadMultiply, kKeypadDivide,
  kKeypadEnter,
  // Keys the PC keyboard puts nothing into the key buffer for; the window
  // takes them for its own keys (hosts/kit/window_keys.h).
  kPrintScreen,
};

// Modifiers held with a key, as bits. The left Alt is Alt; the right one is
// AltGr, which on many layouts types characters.
using KeyModifiers = uint8_t;
inline constexpr KeyModifiers kModShift = 1;
inline constexpr KeyModifiers kModCtrl = 2;
inline constexpr KeyModifiers kModAlt = 4;
inline constexpr KeyModifiers kModAltGr = 8;
inline constexpr KeyModifiers kModNumLock = 16;

// The bytes a press of key gives with the modifiers held. Count 0 when the
// press gives nothing itself: the key has no PC form with these modifiers,
// or it types a character, which the host delivers as text.
KeyBytes host_key_bytes(HostKey key, KeyModifiers modifiers);

// Whether the text the host types for this press is the program's. Not
// with Ctrl or the left Alt held (the press has its PC form or none), nor
// for the keypad's decimal key, which gives '.' itself whatever the layout
// prints on it.
bool host_key_types_text(HostKey key, KeyModifiers modifiers);

// True for the Alt+Enter press that toggles full screen; it never reaches
// the program.
bool is_fullscreen_toggle(HostKey key, KeyModifiers modifiers);

// Typed text (UTF-8) as Latin-1 bytes: characters outside Latin-1, control
// characters, malformed sequences and what does not fit in out are dropped
// and counted (a paste can say what it left out).
struct TypedText {
  size_t written = 0;
  size_t dropped = 0;
};
TypedText latin1_from_utf8(std::string_view utf8, uint8_t* out,
                           size_t capacity);

}  // namespace platform
