// Clipboard text to typed keys.
#include "hosts/kit/paste.h"

namespace platform {
namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kTab = 9;

// Decodes one UTF-8 character at text[*at], advancing past it; false for a
// malformed or overlong sequence (then one byte is skipped).
bool next_code(std::string_view text, size_t* at, uint32_t* code) {
  const auto lead = static_cast<uint8_t>(text[*at]);
  int extra = 0;
  uint32_t value = 0, least = 0;
  if (lead < 0x80) {
    *code = lead;
    ++*at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07u, least = 0x10000;
  } else {
    ++*at;
    return false;
  }
  if (*at + static_cast<size_t>(extra) >= text.size()) {  // cut short
    ++*at;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto byte = static_cast<uint8_t>(text[*at + i]);
    if ((byte & 0xC0) != 0x80) {
      ++*at;
      return false;
    }
    value = (value << 6) | (byte & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF) {
    ++*at;
    return false;
  }
  *at += static_cast<size_t>(extra) + 1;
  *code = value;
  return true;
}

}  // namespace

std::vector<uint8_t> paste_keys(std::string_view utf8, PasteCounts* counts) {
  PasteCounts local;
  PasteCounts& c = counts != nullptr ? *counts : local;
  c = {};
  std::vector<uint8_t> keys;
  size_t at = 0;
  while (at < utf8.size()) {
    uint32_t code = 0;
    const bool whole = next_code(utf8, &at, &code);
    int key = -1;
    if (!whole) {
      key = -1;
    } else if (code == '\r') {
      if (at < utf8.size() && utf8[at] == '\n') ++at;  // CR LF is one line end
      key = kEnter;
    } else if (code == '\n') {
      key = kEnter;
    } else if (code == '\t') {
      key = kTab;
    } else if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
      key = static_cast<int>(code);
    }
    if (key < 0) {
      ++c.left_out;
    } else if (keys.size() >= kPasteLimit) {
      ++c.cut;
    } else {
      keys.push_back(static_cast<uint8_t>(key));
    }
  }
  c.typed = keys.size();
  return keys;
}

std::string paste_message(const PasteCounts& counts) {
  if (counts.left_out == 0 && counts.cut == 0) return {};
  std::string line = "veltrin: pasting " + std::to_string(counts.typed) +
                     (counts.typed == 1 ? " key" : " keys");
  if (counts.left_out != 0) {
    line += "; " + std::to_string(counts.left_out) +
            (counts.left_out == 1 ? " character" : " characters") +
            " the keyboard cannot type (outside Latin-1) left out";
  }
  if (counts.cut != 0) {
    line += "; cut at " + std::to_string(kPasteLimit) + " keys, " +
            std::to_string(counts.cut) + " more left out";
  }
  return line;
}

PasteCounts PasteFeed::start(std::string_view utf8) {
  PasteCounts counts;
  keys_ = paste_keys(utf8, &counts);
  next_ = 0;
  return counts;
}

void PasteFeed::stop() {
  keys_.clear();
  next_ = 0;
}

}  // namespace platform
