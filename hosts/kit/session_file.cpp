// The session file: --record writes a new recording, --play plays a script
// in the window, --resume replays a recording unseen and goes on recording
// into it. Every check comes before the desktop starts.
#include "hosts/kit/session_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

#include "hosts/kit/console_line.h"
#include "hosts/kit/system_files.h"

namespace platform {

namespace {

void say(const std::string& text) {
  tell_user("veltrin: " + text);
}

std::string opening(const char* how) {
  return "veltrin " + std::string(project_version()) + " " + how + " " +
         utc_now_text();
}

std::string already_exists(const std::string& path) {
  return path + " already exists (--resume " + path +
         " goes on with it; remove it to record anew)";
}

std::string recorded_elsewhere(const std::string& path) {
  return "another veltrin is recording " + path;
}

// The recording lock, held on a handle of its own for the whole run, so no
// second veltrin appends to a file being recorded. The system drops it when
// the process ends however it ends, so a killed recorder leaves none.
class RecordingLock {
 public:
  enum class Outcome : uint8_t { kTaken, kHeldElsewhere, kFailed };

  RecordingLock() = default;
  ~RecordingLock() { release(); }
  RecordingLock(const RecordingLock&) = delete;
  RecordingLock& operator=(const RecordingLock&) = delete;

  Outcome take(const std::string& path, std::string* error) {
    release();
    file_ = open_file(path, "rb");
    if (file_ == nullptr) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    int reason = 0;
#ifdef _WIN32
    // Windows' locks keep every other handle out of the bytes they cover,
    // readers too: the lock covers one byte far beyond any recording.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
    OVERLAPPED place{};
    place.OffsetHigh = 0x40000000;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                   0, 1, 0, &place) == 0) {
      const DWORD code = GetLastError();
      reason = code == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    }
#else
    // flock, not fcntl: an fcntl lock would go with the first close of any
    // handle of the file in this process, such as the script reader's.
    if (flock(fileno(file_), LOCK_EX | LOCK_NB) != 0) reason = errno;
#endif
    if (reason == 0) return Outcome::kTaken;
    release();
    if (reason == EWOULDBLOCK || reason == EAGAIN) return Outcome::kHeldElsewhere;
    *error = "cannot lock " + path + ": " + std::strerror(reason);
    return Outcome::kFailed;
  }

  // The system drops the lock with the last handle.
  void release() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

struct SessionFile::State {
  Backend* host = nullptr;
  SessionFileUse use = SessionFileUse::kNone;
  std::string path;
  RecordingLock lock;
  RecordFile file;
  std::optional<Recorder> recorder;
  std::unique_ptr<ScriptReader> reader;
  std::unique_ptr<ScriptStepper> lines;
  std::optional<SessionPlayer> player;
  bool progress_open = false;
  std::function<int64_t()> now_ms;
  std::function<void(int64_t)> sleep_ms;
  std::function<void(int)> progress_picture;
};

SessionFile::SessionFile() : s_(std::make_unique<State>()) {}
SessionFile::~SessionFile() = default;

void SessionFile::use_clock(std::function<int64_t()> now_ms,
                            std::function<void(int64_t)> sleep_ms) {
  s_->now_ms = std::move(now_ms);
  s_->sleep_ms = std::move(sleep_ms);
}

void SessionFile::show_progress_in(std::function<void(int)> picture) {
  s_->progress_picture = std::move(picture);
}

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
    if (std::filesystem::exists(file_path(s.path), code)) {
      RecordingLock probe;
      if (probe.take(s.path, &error) == RecordingLock::Outcome::kHeldElsewhere) {
        say(recorded_elsewhere(s.path));
      } else {
        say(already_exists(s.path));
      }
      return kExitSessionBadFile;
    }
    if (!s.file.open(s.path, &error)) {
      say(error);
      return kExitSessionWriteFailed;
    }
    // Another veltrin may have made the file since the look above.
    const RecordingLock::Outcome locked = s.lock.take(s.path, &error);
    const auto size = std::filesystem::file_size(file_path(s.path), code);
    if (locked != RecordingLock::Outcome::kTaken || code || size != 0) {
      s.file.close();
      if (locked == RecordingLock::Outcome::kHeldElsewhere) {
        say(recorded_elsewhere(s.path));
        return kExitSessionBadFile;
      }
      if (locked == RecordingLock::Outcome::kFailed) {
        if (!code && size == 0) std::filesystem::remove(file_path(s.path), code);
        say(error);
        return kExitSessionWriteFailed;
      }
      say(already_exists(s.path));
      return kExitSessionBadFile;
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
      // Locked before it is read: a file still being recorded is not
      // resumed, or both would append to it.
      switch (s.lock.take(s.path, &error)) {
        case RecordingLock::Outcome::kTaken:
          break;
        case RecordingLock::Outcome::kHeldElsewhere:
          say(recorded_elsewhere(s.path));
          return kExitSessionBadFile;
        case RecordingLock::Outcome::kFailed:
          say(error);
          return kExitSessionBadFile;
      }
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
    options.now_ms = s.now_ms;
    options.sleep_ms = s.sleep_ms;
    if (s.use == SessionFileUse::kPlay) {
      options.mode = SessionPlayer::Mode::kPlay;
    } else {
      // What was after the resume point (a line a killed recorder left
      // unfinished, or the Exit press and what followed) goes.
      std::error_code code;
      const auto size = std::filesystem::file_size(file_path(s.path), code);
      if (!code && size > point.bytes) {
        std::filesystem::resize_file(file_path(s.path), point.bytes, code);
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
      options.progress_permille = s.progress_picture;
      options.go_live = [&s, point](const SeenInput& seen) -> Backend* {
        Recorder::Options more;
        more.header = {opening("--resume, went on")};
        more.first_line = point.lines + 1;
        more.start = seen;
        more.time_offset_ms = static_cast<int64_t>(point.last_at_ms);
        more.first_shot = point.screenshots + 1;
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
  if (s.recorder && s.use == SessionFileUse::kRecord &&
      !s.recorder->display_opened()) {
    // A start that failed recorded nothing: the file it made goes, so the
    // next try is not refused.
    s.file.close();
    s.lock.release();
    std::error_code code;
    std::filesystem::remove(file_path(s.path), code);
    return kExitNormal;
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
