// Key translation for the browser: a KeyboardEvent's code (the key's place),
// key (what it types or means) and modifiers into the bytes a PC keyboard
// delivers, through the shared key table (hosts/kit/host_keys.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "hosts/kit/host_keys.h"

namespace platform {

// Modifier bits the page sends with a key.
inline constexpr uint32_t kWebShift = 1;
inline constexpr uint32_t kWebCtrl = 2;
inline constexpr uint32_t kWebAlt = 4;
inline constexpr uint32_t kWebMeta = 8;
inline constexpr uint32_t kWebAltGraph = 16;

// The shared table's name for a KeyboardEvent.code; kNone for keys that
// give no PC bytes of their own.
HostKey web_host_key(std::string_view code);

// The bytes one key press gives; count 0 when it gives nothing here.
KeyBytes translate_web_key(std::string_view code, std::string_view key,
                           uint32_t modifiers);

}  // namespace platform
