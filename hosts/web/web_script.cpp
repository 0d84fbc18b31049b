// Carries out a page's replay script at the program's input polls with the
// replay tool's stepper; the page's messages are the tool's without the
// script's name.
#include "hosts/web/web_script.h"

#include <utility>

namespace platform {

namespace {

// "SCRIPT:LINE: ..." from a source named "" is ":LINE: ...".
std::string without_name(const std::string& message) {
  return message.empty() || message[0] != ':' ? message : message.substr(1);
}

}  // namespace

std::string WebScriptRun::start(std::string_view text) {
  // The stepper reads the text the reader holds: both go before it does.
  stepper_.reset();
  reader_.reset();
  stall_ = ScriptStallWatch();
  error_.clear();
  done_ = true;
  text_.assign(text);
  ScriptReader check_reader(text_, "");
  const ScriptCheck check = check_script(check_reader);
  if (!check.error.empty()) return without_name(check.error);
  reader_ = std::make_unique<ScriptReader>(text_, "");
  stepper_ = std::make_unique<ScriptStepper>(*reader_);
  done_ = false;
  return {};
}

const ScriptLine* WebScriptRun::step(bool pointer_read) {
  if (done_) return nullptr;
  const ScriptLine* line = stall_.step(*stepper_, pointer_read);
  if (stall_.stalled()) {
    error_ = without_name(ScriptStallWatch::message(*stepper_));
    done_ = true;
  } else if (line == nullptr && stepper_->finished()) {
    // The text was checked whole, so the source cannot fail here; if it
    // ever did, the page hears why rather than of a success.
    error_ = without_name(stepper_->error());
    done_ = true;
  }
  return line;
}

}  // namespace platform
