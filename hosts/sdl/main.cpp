// The veltrin program: the desktop in a window, on the SDL2 backend.
#include "hosts/sdl/sdl_backend.h"
#include "platform/command_line.h"
#include "shell/desktop.h"

int main(int argc, char** argv) {
  platform::CommandLine line;
  // Help, the version and refusals end here, before any window can open.
  if (const auto status = platform::take_command_line(argc, argv, &line)) {
    return *status;
  }
  platform::SdlBackend backend(line.display);
  return RunDesktop(backend);
}
