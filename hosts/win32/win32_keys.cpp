// Virtual keys into PC keyboard bytes, by way of the shared key names, so a
// key pressed in the window and the same key in a replay script give the
// same bytes.
#include "hosts/win32/win32_keys.h"

#include <windows.h>

#include <cstdio>

namespace platform {
namespace {

struct NamedKey {
  unsigned virtual_key;
  const char* name;
};

// Keys a PC delivers as 0 and an extended code, with their Ctrl+ forms.
constexpr NamedKey kCursorKeys[] = {
    {VK_LEFT, "Left"},     {VK_RIGHT, "Right"},       {VK_UP, "Up"},
    {VK_DOWN, "Down"},     {VK_HOME, "Home"},         {VK_END, "End"},
    {VK_PRIOR, "PageUp"},  {VK_NEXT, "PageDown"},     {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},
};

KeyBytes named(const char* name) {
  std::optional<KeyBytes> bytes = key_token(name);
  return bytes ? *bytes : KeyBytes{};
}

}  // namespace

KeyBytes translate_virtual_key(unsigned virtual_key, Win32Modifiers mods) {
  char name[24];
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12) {
    // A PC gives Alt first, then Ctrl, then Shift their own codes.
    const char* prefix = mods.alt ? "Alt+" : mods.ctrl ? "Ctrl+" : mods.shift ? "Shift+" : "";
    std::snprintf(name, sizeof name, "%sF%u", prefix, virtual_key - VK_F1 + 1);
    return named(name);
  }
  for (const NamedKey& key : kCursorKeys) {
    if (key.virtual_key != virtual_key) continue;
    if (mods.alt) return {};  // Alt with a cursor key has no code here
    std::snprintf(name, sizeof name, "%s%s", mods.ctrl ? "Ctrl+" : "", key.name);
    return named(name);
  }
  if (virtual_key == VK_TAB && mods.shift && !mods.ctrl && !mods.alt) {
    return named("Shift+Tab");
  }
  if (mods.alt && !mods.ctrl && virtual_key >= 'A' && virtual_key <= 'Z') {
    std::snprintf(name, sizeof name, "Alt+%c", static_cast<char>(virtual_key));
    return named(name);
  }
  return {};
}

uint8_t translate_char(unsigned unit) {
  // Latin-1 is the first 256 code points; surrogates and the rest of
  // Unicode have no byte here.
  return unit > 0 && unit <= 0xFF ? static_cast<uint8_t>(unit) : 0;
}

bool is_fullscreen_toggle(unsigned virtual_key, Win32Modifiers mods) {
  return virtual_key == VK_RETURN && mods.alt && !mods.ctrl;
}

}  // namespace platform
