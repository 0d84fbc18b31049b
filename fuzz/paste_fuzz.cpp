// Fuzz target: the clipboard text turned into typed keys. Whatever the
// bytes, every key is one the desktop can be typed (printable Latin-1,
// Enter, Tab), at most the paste limit of them; a well-formed UTF-8 text
// gives exactly the keys and counts its characters call for, each
// character counted once; the feed hands over the same keys; and the
// report is one line, there exactly when something was left out or cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/paste.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "paste_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool Typable(uint8_t key) {
  return key == 13 || key == 9 || (key >= 0x20 && key < 0x7F) || key >= 0xA0;
}

// The code points of a well-formed UTF-8 text (the shortest form, no
// surrogates, at most U+10FFFF), or nothing.
std::optional<std::vector<uint32_t>> WellFormed(std::string_view text) {
  std::vector<uint32_t> codes;
  size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    uint32_t code = 0;
    uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
      codes.push_back(lead);
      ++at;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<uint8_t>(text[at + i]);
      if (i == 1 ? (byte < low || byte > high) : (byte & 0xC0) != 0x80) {
        return std::nullopt;
      }
      code = (code << 6) | (byte & 0x3F);
    }
    codes.push_back(code);
    at += length;
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::PasteCounts counts;
  const std::vector<uint8_t> keys = platform::paste_keys(text, &counts);
  if (keys.size() != counts.typed || keys.size() > platform::kPasteLimit) {
    Fail("typed count", std::to_string(keys.size()));
  }
  for (const uint8_t key : keys) {
    if (!Typable(key)) Fail("a key no keyboard types", std::to_string(key));
  }
  if (counts.typed + counts.left_out + counts.cut > size) {
    Fail("more characters than bytes", std::to_string(counts.left_out));
  }
  if (counts.cut != 0 && counts.typed != platform::kPasteLimit) {
    Fail("cut before the limit", std::to_string(counts.typed));
  }

  if (const auto codes = WellFormed(text)) {
    std::vector<uint8_t> expected;
    size_t left_out = 0, cut = 0;
    for (size_t i = 0; i < codes->size(); ++i) {
      const uint32_t code = (*codes)[i];
      int key = -1;
      if (code == '\r') {
        if (i + 1 < codes->size() && (*codes)[i + 1] == '\n') ++i;
        key = 13;
      } else if (code == '\n') {
        key = 13;
      } else if (code == '\t') {
        key = 9;
      } else if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
        key = static_cast<int>(code);
      }
      if (key < 0) {
        ++left_out;
      } else if (expected.size() == platform::kPasteLimit) {
        ++cut;
      } else {
        expected.push_back(static_cast<uint8_t>(key));
      }
    }
    if (keys != expected) Fail("keys of a well-formed text", "");
    if (counts.left_out != left_out || counts.cut != cut) {
      Fail("counts of a well-formed text",
           std::to_string(counts.left_out) + " left out, " +
               std::to_string(counts.cut) + " cut; expected " +
               std::to_string(left_out) + ", " + std::to_string(cut));
    }
  }

  platform::PasteFeed feed;
  const platform::PasteCounts started = feed.start(text);
  if (started.typed != counts.typed || started.left_out != counts.left_out ||
      started.cut != counts.cut) {
    Fail("the feed counts otherwise", "");
  }
  std::vector<uint8_t> fed;
  while (feed.active()) {
    if (feed.remaining() != keys.size() - fed.size()) Fail("feed remaining", "");
    fed.push_back(feed.take());
  }
  if (fed != keys) Fail("the feed types other keys", "");

  const std::string message = platform::paste_message(counts);
  const bool something_lost = counts.left_out != 0 || counts.cut != 0;
  if (message.empty() == something_lost ||
      message.find('\n') != std::string::npos) {
    Fail("report", message);
  }
  return 0;
}
