// The session the page keeps: each run of the desktop is recorded as
// `veltrin --record` records it, line by line into the page's keeping (the
// browser's storage); a run that finds a kept recording resumes it as
// `veltrin --resume` does, unseen, and records on into it; a recording the
// user hands the page is played at its recorded speed as `veltrin --play`
// plays it. The page holds the text; this side reads it in pieces, so a
// recording of any length fits the program's fixed memory.
//
//   WebSession session(backend);
//   session.finish(RunDesktop(session.backend()) == DesktopEnding::kExited);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/kit/recorder.h"
#include "hosts/kit/script.h"
#include "hosts/kit/session_player.h"
#include "hosts/web/web_backend.h"

namespace platform {

// What the page asks a run to be, as it answers web_session_begin.
enum class WebRunKind : int {
  kFresh = 0,   // a fresh desktop, recorded from its start
  kResume = 1,  // the kept recording brought back unseen, recorded on
  kPlay = 2,    // a recording the user chose, played; nothing recorded
};

// Hands each recorded line to the page, which keeps it.
class WebRecordSink : public RecordSink {
 public:
  bool append(std::string_view text, std::string* error) override;
};

class WebSession {
 public:
  // Asks the page how this run begins, and sets it up.
  explicit WebSession(WebBackend& host);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  // What the desktop runs on: the recorder or the player over the host.
  Backend& backend();
  // After the desktop has returned; program_ended: by the Exit icon. True
  // when the next run starts at once: the kept recording could not be
  // resumed to its end, and is forgotten.
  bool finish(bool program_ended);

 private:
  // The recorder's clock: the backend's, from now.
  std::function<int64_t()> recorder_clock();
  void record_fresh();
  // Checks the first limit bytes of the page's recording and, when they
  // are well formed, sets up exactly those to be carried out; otherwise
  // the page is told why and answers what the run is instead (kind_).
  std::optional<ScriptCheck> checked_lines(uint64_t limit);
  // False, the page told why, when the kept recording cannot be resumed.
  bool resume();
  void play();

  WebBackend& host_;
  WebRunKind kind_ = WebRunKind::kFresh;
  WebRecordSink sink_;
  std::optional<Recorder> recorder_;
  std::unique_ptr<ScriptReader> reader_;
  std::unique_ptr<ScriptStepper> lines_;
  std::optional<SessionPlayer> player_;
};

}  // namespace platform
