// The session file: --record writes a new recording, --play plays a script
// in the window, --resume replays a recording unseen and goes on recording
// into it. Every check comes before the desktop starts.
#include "hosts/kit/session_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

namespace {

void say(const std::string& text) {
  std::fprintf(stderr, "veltrin: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string opening(const char* how) {
  return "veltrin " + std::string(project_version()) + " " + how + " " +
         utc_now_text();
}

}  // namespace

struct SessionFile::State {
  Backend* host = nullptr;
  SessionFileUse use = SessionFileUse::kNone;
  std::string path;
  RecordFile file;
  std::optional<Recorder> recorder;
  std::unique_ptr<ScriptReader> reader;
  std::unique_ptr<ScriptStepper> lines;
  std::optional<SessionPlayer> player;
  bool progress_open = false;
};

SessionFile::SessionFile() : s_(std::make_unique<State>()) {}
SessionFile::~SessionFile() = default;

std::optional<int> SessionFile::prepare(const CommandLine& line,
                                        Backend& host) {
  State& s = *s_;
  s.host = &host;
  s.use = line.session;
  s.path = line.session_file;
  std::string error;

  if (s.use == SessionFileUse::kRecord) {
    // A recording is never written over: it may be a day's work.
    std::error_code code;
    if (std::filesystem::exists(s.path, code)) {
      say(s.path + " already exists (--resume " + s.path +
          " goes on with it; remove it to record anew)");
      return kExitSessionBadFile;
    }
    if (!s.file.open(s.path, &error)) {
      say(error);
      return kExitSessionWriteFailed;
    }
    Recorder::Options options;
    options.header = {
        opening("--record, started"),
        "replay: veltrin-replay FILE OUTDIR; watch: veltrin --play FILE; "
        "go on: veltrin --resume FILE"};
    s.recorder.emplace(host, s.file, std::move(options));
    if (s.recorder->failed()) {
      say(s.recorder->error());
      return kExitSessionWriteFailed;
    }
    return std::nullopt;
  }

  if (s.use == SessionFileUse::kPlay || s.use == SessionFileUse::kResume) {
    ResumePoint point;
    ScriptCheck check;
    if (s.use == SessionFileUse::kResume) {
      // A line a killed recorder left unfinished, or the Exit press and
      // what followed it, is not part of what is resumed.
      if (!find_resume_point(s.path, &point, &error)) {
        say(error);
        return kExitSessionBadFile;
      }
      auto reader = ScriptReader::open_file(s.path, &error);
      if (!reader) {
        say(error);
        return kExitSessionBadFile;
      }
      reader->limit_bytes(point.bytes);
      check = check_script(*reader);
    } else {
      check = check_script_file(s.path);
    }
    // As the replay tool says it, and before anything starts.
    if (!check.error.empty()) {
      std::fprintf(stderr, "%s\n", check.error.c_str());
      return kExitSessionBadFile;
    }
    s.reader = ScriptReader::open_file(s.path, &error);
    if (!s.reader) {
      say(error);
      return kExitSessionBadFile;
    }
    s.reader->limit_bytes(check.bytes);
    s.lines = std::make_unique<ScriptStepper>(*s.reader);
    const bool timed = check.last_at_ms > 0;

    SessionPlayer::Options options;
    options.timed = timed;
    if (s.use == SessionFileUse::kPlay) {
      options.mode = SessionPlayer::Mode::kPlay;
    } else {
      // What was after the resume point (a line a killed recorder left
      // unfinished, or the Exit press and what followed) goes.
      std::error_code code;
      const auto size = std::filesystem::file_size(s.path, code);
      if (!code && size > point.bytes) {
        std::filesystem::resize_file(s.path, point.bytes, code);
      }
      if (code) {
        say("cannot write " + s.path + ": " + code.message());
        return kExitSessionWriteFailed;
      }
      if (!s.file.open(s.path, &error)) {
        say(error);
        return kExitSessionWriteFailed;
      }
      options.mode = SessionPlayer::Mode::kResume;
      options.total_lines = check.lines;
      options.progress = [&s](std::string_view progress) {
        if (progress.empty()) {
          std::fputs("\n", stderr);
        } else {
          std::fprintf(stderr, "\rveltrin: %.*s ",
                       static_cast<int>(progress.size()), progress.data());
        }
        std::fflush(stderr);
        s.progress_open = !progress.empty();
      };
      options.go_live = [&s, point](const SeenInput& seen) -> Backend* {
        Recorder::Options more;
        more.header = {opening("--resume, went on")};
        more.first_line = point.lines + 1;
        more.start = seen;
        more.time_offset_ms = static_cast<int64_t>(point.last_at_ms);
        s.recorder.emplace(*s.host, s.file, std::move(more));
        return &*s.recorder;
      };
    }
    s.player.emplace(host, *s.lines, std::move(options));
  }
  return std::nullopt;
}

Backend& SessionFile::backend() {
  State& s = *s_;
  if (s.player) return *s.player;
  if (s.recorder) return *s.recorder;
  return *s.host;
}

int SessionFile::finish(bool program_ended) {
  State& s = *s_;
  if (s.progress_open) {
    std::fputs("\n", stderr);
    s.progress_open = false;
  }
  if (s.player && !s.player->error().empty()) {
    std::fprintf(stderr, "%s\n", s.player->error().c_str());
    return kExitSessionStalled;
  }
  if (s.recorder) {
    s.recorder->finish(program_ended);
    if (s.recorder->failed()) {
      say("recording stopped: " + s.recorder->error());
      return kExitSessionWriteFailed;
    }
  }
  return kExitNormal;
}

}  // namespace platform
