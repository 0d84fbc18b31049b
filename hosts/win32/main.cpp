// The veltrin program on Windows: the desktop in a native window.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "hosts/win32/win32_backend.h"
#include "platform/command_line.h"
#include "platform/session_file.h"
#include "platform/settings.h"
#include "shell/desktop.h"

int main(int argc, char** argv) {
  // The console bytes are the program's own: no CR is added before LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Started from the desktop rather than a console, the system made a
  // console for this process alone: nobody reads it, so it goes.
  DWORD processes[2];
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
      GetConsoleProcessList(processes, 2) == 1) {
    FreeConsole();
  }
  platform::CommandLine line;
  // Help, the version and refusals end here, before any window can open.
  if (const auto status = platform::take_command_line(argc, argv, &line)) {
    return *status;
  }
  // The window as it was left, unless the command line says otherwise.
  platform::WindowSettings start;
  std::string message;
  platform::KeptSettings kept = platform::read_kept_settings(line.display, &start, &message);
  if (!message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
  }
  platform::Win32Backend backend(start, std::move(kept));
  // A session file is checked, and a recording opened, before the window.
  platform::SessionFile session;
  if (const auto status = session.prepare(line, backend)) return *status;
  const int status = RunDesktop(session.backend());
  const int session_status = session.finish(TheShell.QuitRequested != 0);
  return status != 0 ? status : session_status;
}
