// The kept session: the shared recorder and session player between the
// browser backend and the desktop, with the page (site/veltrin-session.js)
// holding the recording's text and keeping it in the browser's storage.
//
// Code inside EM_JS passes through the C preprocessor: plain "" strings and
// no dollar signs there.
#include "hosts/web/web_session.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "hosts/kit/command_line.h"

// Waits for the page to have read its storage, then says what this run is
// (a WebRunKind).
EM_ASYNC_JS(int, web_session_begin, (), {
  return await Module["page"].sessionBegin();
});
// The same answer when the page has it without waiting (a first run with
// nothing kept), else -1: the program's stack is then not unwound and
// rewound for it before the first frame.
EM_JS(int, web_session_begin_now, (), {
  return Module["page"].sessionBeginNow();
});
// Copies up to size bytes of the recording this run reads (the kept one, or
// the one to play) from offset on; returns how many, 0 at its end.
EM_JS(int, web_session_read, (double offset, char* out, int size), {
  var piece = Module["page"].sessionRead(offset, size);
  HEAPU8.set(piece, out);
  return piece.length;
});
// The run goes on from the first kept_bytes of the kept recording; with an
// error, it could not be resumed or played (the page says why), and the
// answer is what the run is instead.
EM_JS(int, web_session_checked, (double kept_bytes, const char* error), {
  return Module["page"].sessionChecked(kept_bytes,
                                       error ? UTF8ToString(error) : null);
});
EM_JS(void, web_session_record, (const char* text, int length), {
  Module["page"].sessionRecord(HEAPU8.subarray(text, text + length));
});
EM_JS(void, web_session_progress, (const char* text), {
  Module["page"].sessionProgress(UTF8ToString(text));
});
EM_JS(void, web_session_end, (int program_ended), {
  Module["page"].sessionEnd(program_ended !== 0);
});

namespace platform {

namespace {

// The page's messages name no script: "SCRIPT:LINE: ..." from a source
// named "" is ":LINE: ...".
std::string without_name(const std::string& message) {
  return message.empty() || message[0] != ':' ? message : message.substr(1);
}

std::unique_ptr<ScriptReader> page_reader() {
  auto offset = std::make_shared<uint64_t>(0);
  return ScriptReader::open_stream(
      [offset](char* out, size_t size) {
        const int got = web_session_read(static_cast<double>(*offset), out,
                                         static_cast<int>(size));
        *offset += static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
      },
      "");
}

std::string opening(const char* how) {
  return "veltrin " + std::string(project_version()) + " in the browser, " +
         how + " " + utc_now_text();
}

}  // namespace

bool WebRecordSink::append(std::string_view text, std::string* /*error*/) {
  // The page holds the whole recording; when its storage fails, it says
  // so itself and the session goes on.
  web_session_record(text.data(), static_cast<int>(text.size()));
  return true;
}

WebSession::WebSession(WebBackend& host) : host_(host) {
  int kind = web_session_begin_now();
  if (kind < 0) kind = web_session_begin();
  kind_ = static_cast<WebRunKind>(kind);
  if (kind_ == WebRunKind::kPlay) play();
  if (kind_ == WebRunKind::kResume && !resume()) kind_ = WebRunKind::kFresh;
  if (kind_ == WebRunKind::kFresh) record_fresh();
}

Backend& WebSession::backend() {
  if (player_) return *player_;
  if (recorder_) return *recorder_;
  return host_;
}

void WebSession::record_fresh() {
  Recorder::Options options;
  options.now_ms = recorder_clock();
  options.header = {opening("started"),
                    "replay: veltrin-replay FILE OUTDIR; watch: veltrin --play "
                    "FILE; go on: veltrin --resume FILE"};
  recorder_.emplace(host_, sink_, std::move(options));
}

std::optional<ScriptCheck> WebSession::checked_lines(uint64_t limit) {
  auto check_reader = page_reader();
  check_reader->limit_bytes(limit);
  const ScriptCheck check = check_script(*check_reader);
  if (!check.error.empty()) {
    kind_ = static_cast<WebRunKind>(
        web_session_checked(0, without_name(check.error).c_str()));
    return std::nullopt;
  }
  web_session_checked(static_cast<double>(check.bytes), nullptr);
  reader_ = page_reader();
  reader_->limit_bytes(check.bytes);
  lines_ = std::make_unique<ScriptStepper>(*reader_);
  return check;
}

bool WebSession::resume() {
  // As --resume: a line a closed page left unfinished, or the Exit press
  // and what followed it, is not part of what is resumed.
  const ResumePoint point = find_resume_point(
      [](uint64_t offset, char* out, size_t size) {
        return static_cast<size_t>(web_session_read(
            static_cast<double>(offset), out, static_cast<int>(size)));
      });
  const std::optional<ScriptCheck> check = checked_lines(point.bytes);
  if (!check) return false;
  SessionPlayer::Options options;
  options.mode = SessionPlayer::Mode::kResume;
  options.timed = check->last_at_ms > 0;
  options.total_lines = check->lines;
  // A long resume lets the page breathe and show how far it is.
  options.progress = [](std::string_view text) {
    web_session_progress(std::string(text).c_str());
    emscripten_sleep(0);
  };
  options.go_live = [this, point](const SeenInput& seen) -> Backend* {
    // The page's pointer stays where the session left it; a button held
    // then is released now, which the recording says.
    host_.place_pointer(seen.mouse);
    Recorder::Options more;
    more.header = {opening("went on")};
    more.first_line = point.lines + 1;
    more.start = seen;
    more.time_offset_ms = static_cast<int64_t>(point.last_at_ms);
    more.now_ms = recorder_clock();
    recorder_.emplace(host_, sink_, std::move(more));
    return &*recorder_;
  };
  player_.emplace(host_, *lines_, std::move(options));
  return true;
}

void WebSession::play() {
  const std::optional<ScriptCheck> check = checked_lines(UINT64_MAX);
  if (!check) return;
  SessionPlayer::Options options;
  options.mode = SessionPlayer::Mode::kPlay;
  options.timed = check->last_at_ms > 0;
  // The page runs while the player waits for a line's time.
  options.sleep_ms = [](int64_t ms) {
    emscripten_sleep(static_cast<unsigned>(ms));
  };
  player_.emplace(host_, *lines_, std::move(options));
  host_.set_playing(true);
}

bool WebSession::finish(bool program_ended) {
  host_.set_playing(false);
  if (recorder_) recorder_->finish(program_ended);
  host_.draw_pointer_at(nullptr);
  web_session_end(program_ended ? 1 : 0);
  if (kind_ == WebRunKind::kResume && player_ && player_->live() == nullptr &&
      !player_->error().empty()) {
    // The kept recording stalls before its end: it cannot be resumed, and
    // the next run starts afresh in its place.
    web_session_checked(0, without_name(player_->error()).c_str());
    return true;
  }
  if (kind_ == WebRunKind::kPlay && player_ && !player_->error().empty()) {
    host_.console_write(without_name(player_->error()) + "\n");
  }
  return false;
}

std::function<int64_t()> WebSession::recorder_clock() {
  // The backend's clock as it last looked: the recorder asks at every poll.
  const double start = host_.steady_ms_now();
  return [this, start] {
    return static_cast<int64_t>(std::max(0.0, host_.steady_ms() - start));
  };
}

}  // namespace platform
