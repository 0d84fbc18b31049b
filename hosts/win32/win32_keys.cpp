// Virtual keys and scan codes into the shared key table's identifiers;
// what each key gives is decided there, not here.
#include "hosts/win32/win32_keys.h"

#include <windows.h>

namespace platform {
namespace {

// Turns a key message's virtual key and lParam into a HostKey, and a set of modifier states into a
// KeyModifiers mask. win32_host_key goes from the most specific test to the most general: keypad
// scan codes, keypad Enter, the table of named keys, then the letter, digit and function-key
// ranges. A key that none of them knows gives kNone. Nothing is remembered between calls.
struct NamedKey {
  unsigned virtual_key;
  HostKey host_key;
};

constexpr NamedKey kNamedKeys[] = {
    {VK_SPACE, HostKey::kSpace},       {VK_OEM_4, HostKey::kLeftBracket},
    {VK_OEM_5, HostKey::kBackslash},   {VK_OEM_6, HostKey::kRightBracket},
    {VK_OEM_MINUS, HostKey::kMinus},   {VK_OEM_PLUS, HostKey::kEquals},
    {VK_RETURN, HostKey::kEnter},      {VK_BACK, HostKey::kBackspace},
    {VK_TAB, HostKey::kTab},           {VK_ESCAPE, HostKey::kEscape},
    {VK_UP, HostKey::kUp},             {VK_DOWN, HostKey::kDown},
    {VK_LEFT, HostKey::kLeft},         {VK_RIGHT, HostKey::kRight},
    {VK_HOME, HostKey::kHome},         {VK_END, HostKey::kEnd},
    {VK_PRIOR, HostKey::kPageUp},      {VK_NEXT, HostKey::kPageDown},
    {VK_INSERT, HostKey::kInsert},     {VK_DELETE, HostKey::kDelete},
    {VK_NUMPAD0, HostKey::kKeypad0},   {VK_NUMPAD1, HostKey::kKeypad1},
    {VK_NUMPAD2, HostKey::kKeypad2},   {VK_NUMPAD3, HostKey::kKeypad3},
    {VK_NUMPAD4, HostKey::kKeypad4},   {VK_NUMPAD5, HostKey::kKeypad5},
    {VK_NUMPAD6, HostKey::kKeypad6},   {VK_NUMPAD7, HostKey::kKeypad7},
    {VK_NUMPAD8, HostKey::kKeypad8},   {VK_NUMPAD9, HostKey::kKeypad9},
    {VK_DECIMAL, HostKey::kKeypadDecimal}, {VK_ADD, HostKey::kKeypadPlus},
    {VK_SUBTRACT, HostKey::kKeypadMinus},  {VK_MULTIPLY, HostKey::kKeypadMultiply},
    {VK_DIVIDE, HostKey::kKeypadDivide},   {VK_SNAPSHOT, HostKey::kPrintScreen},
};

// The keypad by scan code, as a PC numbers it; these codes without the
// extended bit are the keypad's whatever Num Lock makes of them.
struct KeypadScanCode {
  unsigned scan_code;
  HostKey host_key;
};

constexpr KeypadScanCode kKeypadScanCodes[] = {
    {0x52, HostKey::kKeypad0}, {0x4F, HostKey::kKeypad1}, {0x50, HostKey::kKeypad2},
    {0x51, HostKey::kKeypad3}, {0x4B, HostKey::kKeypad4}, {0x4C, HostKey::kKeypad5},
    {0x4D, HostKey::kKeypad6}, {0x47, HostKey::kKeypad7}, {0x48, HostKey::kKeypad8},
    {0x49, HostKey::kKeypad9}, {0x53, HostKey::kKeypadDecimal},
};

// Works only while HostKey numbers each run (letters, digits, F1 to F12) without gaps and in
// Windows' order: 'C' is 'A' + 2, so it gives kA + 2.
HostKey offset_key(HostKey first, unsigned by) {
  return static_cast<HostKey>(static_cast<unsigned>(first) + by);
}

}  // namespace

HostKey win32_host_key(unsigned virtual_key, uint32_t lparam) {
  // Bits 16 to 23 hold the scan code and bit 24 the extended flag. An lParam of 0x00470001 gives
  // 0x47, not extended, so keypad 7; 0x01470001 is extended, skips the keypad table and is named
  // by its virtual key.
  const unsigned scan_code = (lparam >> 16) & 0xFF;
  const bool extended = (lparam & (1u << 24)) != 0;
  if (!extended) {
    for (const KeypadScanCode& pad : kKeypadScanCodes) {
      if (pad.scan_code == scan_code) return pad.host_key;
    }
  }
  // Both Enter keys send VK_RETURN, so this test must come before the table, which would answer
  // kEnter.
  if (virtual_key == VK_RETURN && extended) return HostKey::kKeypadEnter;
  for (const NamedKey& named : kNamedKeys) {
    if (named.virtual_key == virtual_key) return named.host_key;
  }
  if (virtual_key >= 'A' && virtual_key <= 'Z') return offset_key(HostKey::kA, virtual_key - 'A');
  if (virtual_key >= '0' && virtual_key <= '9') {
    return offset_key(HostKey::kDigit0, virtual_key - '0');
  }
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12) {
    return offset_key(HostKey::kF1, virtual_key - VK_F1);
  }
  return HostKey::kNone;
}

KeyModifiers win32_key_modifiers(const Win32KeyState& state) {
  KeyModifiers out = 0;
  if (state.shift) out |= kModShift;
  // AltGr alone arrives as left_ctrl with right_alt and gives kModAltGr without kModCtrl; with no
  // right Alt, either Ctrl counts.
  const bool ctrl = state.right_alt ? state.right_ctrl : state.left_ctrl || state.right_ctrl;
  if (ctrl) out |= kModCtrl;
  if (state.left_alt) out |= kModAlt;
  if (state.right_alt) out |= kModAltGr;
  if (state.num_lock) out |= kModNumLock;
  return out;
}

}  // namespace platform
