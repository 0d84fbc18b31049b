// The veltrin program's start and end on a windowed host, the same on every
// host but for its backend: the command line, the window as it was left,
// the session file, the desktop's run and the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "hosts/kit/command_line.h"
#include "hosts/kit/console_line.h"
#include "hosts/kit/session_file.h"
#include "hosts/kit/settings.h"

namespace platform {

// How a run of the desktop ended: its exit status, and whether it ended by
// itself (the Exit icon).
struct DesktopEnd {
  int status = 0;
  bool program_ended = false;
};

// main() of a windowed host. WindowBackend is made from the starting and
// the kept settings; run(Backend&) runs the desktop on what it is handed.
template <class WindowBackend, class Run>
int windowed_main(int argc, char** argv, Run run) {
  CommandLine line;
  // Help, the version and refusals end here, before any window can open.
  if (const auto status = take_command_line(argc, argv, &line)) return *status;
  // The window as it was left, unless the command line says otherwise.
  WindowSettings start;
  std::string message;
  KeptSettings kept = read_kept_settings(line.display, &start, &message);
  tell_user(message);
  WindowBackend backend(start, std::move(kept));
  // A session file is checked, and a recording opened, before the window.
  SessionFile session;
  session.show_progress_in([&backend](int permille) { backend.show_progress(permille); });
  if (const auto status = session.prepare(line, backend)) return *status;
  const DesktopEnd end = run(session.backend());
  const int session_status = session.finish(end.program_ended);
  return end.status != 0 ? end.status : session_status;
}

}  // namespace platform
