// A replay script run by the page against the live desktop: the same lines
// as veltrin-replay's, carried out one per input poll in the same way, so a
// script gives the same screens in the page as in the replay tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/script.h"

namespace platform {

// A script the page asked to run, with the page's number for its answer.
struct WebScriptRequest {
  int id = 0;
  std::string text;
};

class WebScriptRun {
 public:
  // Polls without a pointer read after which a script has stalled, as in
  // the replay tool.
  static constexpr uint64_t kStallPolls = 1000000;

  // Parses text; on a malformed script returns "LINE: what is wrong" and
  // nothing runs, else an empty text.
  std::string start(std::string_view text);

  // At an input poll: the line to carry out now, or null when none is due
  // (a run is counting, a pointer line waits for a pointer read, or the
  // script has run out, which done() then tells).
  const ScriptLine* step(bool pointer_read);
  bool done() const { return done_; }
  // "LINE: stalled" once the script has waited too long for a pointer read.
  std::string stalled() const;

 private:
  Script script_;
  size_t next_ = 0;
  uint64_t run_left_ = 0;
  bool run_active_ = false;
  uint64_t since_pointer_ = 0;
  bool done_ = true;
};

}  // namespace platform
