// The session file of the command line (--record, --play, --resume), the
// same on every host: it checks and opens the file before anything starts,
// puts the recorder or the player between the host and the desktop, and
// closes the recording when the desktop has ended.
//
//   SessionFile session;
//   if (auto status = session.prepare(line, host)) return *status;
//   const DesktopEnding end = RunDesktop(session.backend());
//   return session.finish(end == DesktopEnding::kExited);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "hosts/kit/command_line.h"
#include "hosts/kit/recorder.h"
#include "hosts/kit/session_player.h"

namespace platform {

// Exit statuses of a session file's own failures.
inline constexpr int kExitSessionWriteFailed = 1;
inline constexpr int kExitSessionBadFile = 2;
inline constexpr int kExitSessionStalled = 3;

class SessionFile {
 public:
  SessionFile();
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // Reads and checks the file. When the program must not start (a file
  // that cannot be read, is malformed or cannot be written), says why on
  // stderr and returns the exit status; nothing has been changed then.
  std::optional<int> prepare(const CommandLine& line, Backend& host);
  // Before prepare(): the clock and the sleep a played or resumed script
  // keeps its pace and its progress line by (the process's own by
  // default), so a test can see every wait the pace asks for.
  void use_clock(std::function<int64_t()> now_ms,
                 std::function<void(int64_t)> sleep_ms);
  // Before prepare(): where a long resume shows its progress besides
  // stderr (the window's picture): thousandths done, -1 when it is gone.
  void show_progress_in(std::function<void(int)> picture);
  // What the desktop runs on: the host itself, or the recorder or player.
  Backend& backend();
  // After the desktop has returned; program_ended: it ended by itself (the
  // Exit icon). Writes the recording's last poll and returns the exit
  // status, saying on stderr what went wrong if anything did.
  int finish(bool program_ended);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace platform
