// The veltrin program: the desktop in a window, on the SDL2 backend.
#include "hosts/sdl/sdl_backend.h"
#include "hosts/kit/windowed_main.h"
#include "shell/desktop.h"

int main(int argc, char** argv) {
  return platform::windowed_main<platform::SdlBackend>(
      argc, argv, [](platform::Backend& backend) {
        const DesktopEnding end = RunDesktop(backend);
        return platform::DesktopEnd{DesktopStatus(end), end == DesktopEnding::kExited};
      });
}
