// A replay script run by the page against the live desktop: the replay
// tool's own stepper and stall rule over the page's text, so a script gives
// the same screens in the page as in the replay tool.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hosts/kit/script.h"

namespace platform {

// A script the page asked to run, with the page's number for its answer.
struct WebScriptRequest {
  int id = 0;
  std::string text;
};

class WebScriptRun {
 public:
  // Checks the whole text first; on a malformed script returns "LINE: what
  // is wrong" and nothing runs, else an empty text.
  std::string start(std::string_view text);

  // At an input poll: the line to carry out now, or null when none is due
  // (a run is counting, a pointer line waits for a pointer read, or the
  // script has ended, which done() then tells). `at` lines pass at once:
  // the page runs as fast as it can.
  const ScriptLine* step(bool pointer_read);
  bool done() const { return done_; }
  // Once done: "LINE: what is wrong" when the script ended for its own
  // sake (it stalled), else empty.
  const std::string& error() const { return error_; }

 private:
  std::string text_;
  std::unique_ptr<ScriptReader> reader_;
  std::unique_ptr<ScriptStepper> stepper_;
  ScriptStallWatch stall_;
  std::string error_;
  bool done_ = true;
};

}  // namespace platform
