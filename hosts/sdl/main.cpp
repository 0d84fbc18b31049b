// The veltrin program: the desktop in a window, on the SDL2 backend.
#include "hosts/sdl/sdl_backend.h"
#include "shell/desktop.h"

int main() {
  platform::SdlBackend backend;
  return RunDesktop(backend);
}
