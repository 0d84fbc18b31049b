// The veltrin program on Windows: the desktop in a native window.
#include <windows.h>

#include <cstdio>

#include "hosts/win32/win32_backend.h"
#include "hosts/kit/system_files.h"
#include "hosts/kit/windowed_main.h"
#include "shell/desktop.h"

// The wide entry: arguments outside the ANSI code page arrive whole.
int wmain(int argc, wchar_t** argv) {
  // Started from the desktop rather than a console, the system made a
  // console for this process alone: nobody reads it, so it goes.
  DWORD processes[2];
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
      GetConsoleProcessList(processes, 2) == 1) {
    FreeConsole();
  }
  platform::use_utf8_console();
  platform::Utf8Arguments arguments(argc, argv);
  return platform::windowed_main<platform::Win32Backend>(
      arguments.argc(), arguments.argv(), [](platform::Backend& backend) {
        const DesktopEnding end = RunDesktop(backend);
        return platform::DesktopEnd{DesktopStatus(end), end == DesktopEnding::kExited};
      });
}
