// The session file: --record writes a new recording, --play plays a script
// in the window, --resume replays a recording unseen and goes on recording
// into it. Every check comes before the desktop starts.
#include "platform/session_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

namespace platform {

namespace {

// Scripts are read whole for now; anything this big is not one.
constexpr uint64_t kMaxScriptBytes = uint64_t{16} << 20;

void Say(const std::string& text) {
  std::fprintf(stderr, "veltrin: %s\n", text.c_str());
  std::fflush(stderr);
}

// The first `bytes` bytes of the file (all of it when bytes is unset).
bool ReadText(const std::string& path, std::optional<uint64_t> bytes,
              std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  const uint64_t want = bytes.value_or(UINT64_MAX);
  while (text->size() < want) {
    const size_t ask = static_cast<size_t>(
        std::min<uint64_t>(sizeof buffer, want - text->size()));
    const size_t got = std::fread(buffer, 1, ask, file);
    if (got == 0) break;
    text->append(buffer, got);
    if (text->size() > kMaxScriptBytes) {
      std::fclose(file);
      *error = path + ": script too large";
      return false;
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int reason = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (!failed) return true;
  *error = "cannot read " + path + ": " + std::strerror(reason);
  return false;
}

bool HasTimes(const Script& script) {
  (void)script;
  return false;
}

std::string Opening(const char* how) {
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
  std::unique_ptr<ScriptPollLines> lines;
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
      Say(s.path + " already exists (--resume " + s.path +
          " goes on with it; remove it to record anew)");
      return kExitSessionBadFile;
    }
    if (!s.file.open(s.path, &error)) {
      Say(error);
      return kExitSessionWriteFailed;
    }
    Recorder::Options options;
    options.header = {
        Opening("--record, started"),
        "replay: veltrin-replay FILE OUTDIR; watch: veltrin --play FILE; "
        "go on: veltrin --resume FILE"};
    options.timing = false;
    s.recorder.emplace(host, s.file, std::move(options));
    if (s.recorder->failed()) {
      Say(s.recorder->error());
      return kExitSessionWriteFailed;
    }
    return std::nullopt;
  }

  if (s.use == SessionFileUse::kPlay || s.use == SessionFileUse::kResume) {
    ResumePoint point;
    std::optional<uint64_t> bytes;
    if (s.use == SessionFileUse::kResume) {
      if (!find_resume_point(s.path, &point, &error)) {
        Say(error);
        return kExitSessionBadFile;
      }
      bytes = point.bytes;
    }
    std::string text;
    if (!ReadText(s.path, bytes, &text, &error)) {
      Say(error);
      return kExitSessionBadFile;
    }
    // As the replay tool says it, and before anything starts.
    auto parsed = parse_script(text, s.path);
    if (auto* message = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "%s\n", message->c_str());
      return kExitSessionBadFile;
    }
    Script script = std::get<Script>(std::move(parsed));
    const bool timed = HasTimes(script);
    s.lines = std::make_unique<ScriptPollLines>(std::move(script));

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
        Say("cannot write " + s.path + ": " + code.message());
        return kExitSessionWriteFailed;
      }
      if (!s.file.open(s.path, &error)) {
        Say(error);
        return kExitSessionWriteFailed;
      }
      options.mode = SessionPlayer::Mode::kResume;
      options.total_lines = static_cast<int64_t>(point.lines);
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
        more.header = {Opening("--resume, went on")};
        more.first_line = point.lines + 1;
        more.start = seen;
        more.time_offset_ms = static_cast<int64_t>(point.last_at_ms);
        more.timing = false;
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
      Say("recording stopped: " + s.recorder->error());
      return kExitSessionWriteFailed;
    }
  }
  return kExitNormal;
}

}  // namespace platform
