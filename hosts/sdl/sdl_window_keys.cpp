// The SDL2 window's part in the window's own keys: its size at a whole
// scale, its title, and the clipboard's text.
#include <SDL.h>

#include <string>
#include <utility>

#include "hosts/kit/window_size.h"
#include "hosts/sdl/sdl_backend.h"

namespace platform {

void SdlBackend::set_window_scale(int scale) {
  SDL_SetWindowSize(window_, kScreenColumns * scale, kScreenRows * scale);
  measure_window();
  presentation_.invalidate();
}

void SdlBackend::show_title() {
  // The largest scale there is: the screen's in full screen, else what the
  // display holds for the window with its frame.
  const int largest =
      fullscreen() ? whole_scale(output_width(), output_height()) : largest_scale_;
  std::string title = window_title(fit().scale, largest);
  if (title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

std::string SdlBackend::clipboard_text() {
  if (SDL_HasClipboardText() != SDL_TRUE) return {};
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return {};
  std::string copy(text);
  SDL_free(text);
  return copy;
}

}  // namespace platform
