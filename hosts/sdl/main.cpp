// The veltrin program: the desktop in a window, on the SDL2 backend.
#include <cstdio>
#include <string>
#include <utility>

#include "hosts/sdl/sdl_backend.h"
#include "platform/command_line.h"
#include "platform/session_file.h"
#include "platform/settings.h"
#include "shell/desktop.h"

int main(int argc, char** argv) {
  platform::CommandLine line;
  // Help, the version and refusals end here, before any window can open.
  if (const auto status = platform::take_command_line(argc, argv, &line)) {
    return *status;
  }
  // The window as it was left, unless the command line says otherwise.
  platform::WindowSettings start;
  std::string message;
  platform::KeptSettings kept = platform::read_kept_settings(line.display, &start, &message);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  platform::SdlBackend backend(start, std::move(kept));
  // A session file is checked, and a recording opened, before the window.
  platform::SessionFile session;
  if (const auto status = session.prepare(line, backend)) return *status;
  const int status = RunDesktop(session.backend());
  const int session_status = session.finish(TheShell.QuitRequested != 0);
  return status != 0 ? status : session_status;
}
