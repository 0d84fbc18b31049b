// Pasting the host's clipboard into the desktop: the text becomes the bytes
// a PC keyboard gives for it, fed one byte at a time as if typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A paste types at most this many keys; the rest of the text is left out,
// so a huge clipboard cannot keep the desktop typing for minutes.
inline constexpr size_t kPasteLimit = 4096;

struct PasteCounts {
  size_t typed = 0;     // keys that will be typed
  size_t left_out = 0;  // characters no key gives: outside Latin-1, controls
  size_t cut = 0;       // characters past kPasteLimit, not typed
};

// The keys for a UTF-8 text: Latin-1 characters as themselves, a line end
// (LF, CR or CR LF) as Enter, Tab as Tab; anything else left out and
// counted, malformed UTF-8 byte by byte.
std::vector<uint8_t> paste_keys(std::string_view utf8, PasteCounts* counts);

// The one line a paste reports when something was left out or cut; empty
// when the whole text is typed.
std::string paste_message(const PasteCounts& counts);

// A paste in progress. The host asks for the next byte at an input poll,
// when its own type-ahead is empty, so typed keys are never split or
// reordered and the desktop reads the paste at its own pace.
class PasteFeed {
 public:
  // Replaces any paste in progress.
  PasteCounts start(std::string_view utf8);
  bool active() const { return next_ < keys_.size(); }
  size_t remaining() const { return keys_.size() - next_; }
  // The next byte; only while active().
  uint8_t take() { return keys_[next_++]; }
  void stop();

 private:
  std::vector<uint8_t> keys_;
  size_t next_ = 0;
};

}  // namespace platform
