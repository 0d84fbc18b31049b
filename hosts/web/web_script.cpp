// Carries out a page's replay script at the program's input polls, one line
// per poll at most, by the replay tool's rules: `run 0` takes no poll, a
// pointer line waits for a pointer read, `run N` lets N polls pass.
#include "hosts/web/web_script.h"

#include <utility>
#include <variant>

namespace platform {

std::string WebScriptRun::start(std::string_view text) {
  // An empty script name: the page's messages are "LINE: what is wrong".
  auto parsed = parse_script(text, "");
  if (auto* message = std::get_if<std::string>(&parsed)) {
    done_ = true;
    return message->substr(1);  // without the empty name's ':'
  }
  script_ = std::get<Script>(std::move(parsed));
  next_ = 0;
  run_left_ = 0;
  run_active_ = false;
  since_pointer_ = 0;
  done_ = false;
  return {};
}

const ScriptLine* WebScriptRun::step(bool pointer_read) {
  if (done_) return nullptr;
  since_pointer_ = pointer_read ? 0 : since_pointer_ + 1;
  const std::vector<ScriptLine>& lines = script_.lines;
  while (next_ < lines.size() && !run_active_ &&
         lines[next_].kind == ScriptLine::Kind::kRun &&
         lines[next_].count == 0) {
    ++next_;
  }
  if (next_ >= lines.size()) {
    done_ = true;
    return nullptr;
  }
  const ScriptLine& line = lines[next_];
  switch (line.kind) {
    case ScriptLine::Kind::kPointer:
      if (!pointer_read) return nullptr;
      break;
    case ScriptLine::Kind::kRun:
      if (!run_active_) {
        run_active_ = true;
        run_left_ = line.count;
      }
      if (--run_left_ != 0) return nullptr;
      run_active_ = false;
      ++next_;
      return nullptr;
    default:
      break;
  }
  ++next_;
  return &line;
}

std::string WebScriptRun::stalled() const {
  if (done_ || since_pointer_ < kStallPolls) return {};
  const std::vector<ScriptLine>& lines = script_.lines;
  int line = 0;
  if (next_ < lines.size()) {
    line = lines[next_].line_number;
  } else if (!lines.empty()) {
    line = lines.back().line_number;
  }
  return std::to_string(line) + ": stalled";
}

}  // namespace platform
