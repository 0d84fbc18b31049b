// Names of keys and the bytes a PC keyboard delivers for them: a character,
// or 0 followed by the PC extended key code. Shared by the replay script's
// `key` tokens and the SDL backend's key translation, so both speak the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct KeyBytes {
  uint8_t count = 0;  // 1 or 2
  uint8_t bytes[2] = {0, 0};
  bool operator==(const KeyBytes&) const = default;
};

// Token forms: one printable ASCII character other than space; Space, Enter,
// Backspace, Tab, Escape, Ctrl+Backspace, Ctrl+A ... Ctrl+Z; F1 ... F12 with
// Shift+, Ctrl+, Alt+ forms; Left Right Up Down and Ctrl+ forms; Home End
// PageUp PageDown Insert Delete and Ctrl+ forms; Shift+Tab; Alt+A ... Alt+Z;
// byte:N (decimal or 0x hex, 0 ... 255). Case matters in names.
std::optional<KeyBytes> key_token(std::string_view token);

}  // namespace platform
