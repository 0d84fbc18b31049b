// The veltrin program on Windows: the desktop in a native window.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "hosts/win32/win32_backend.h"
#include "hosts/kit/windowed_main.h"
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
  return platform::windowed_main<platform::Win32Backend>(
      argc, argv, [](platform::Backend& backend) {
        return platform::DesktopEnd{RunDesktop(backend), TheShell.QuitRequested != 0};
      });
}
