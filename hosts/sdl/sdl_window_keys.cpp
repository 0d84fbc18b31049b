// The SDL2 backend's own keys: the window one size bigger or smaller,
// screenshots, pasting the clipboard as typed keys; and the window's
// settings kept whenever the user changes them.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <utility>

#include "hosts/sdl/sdl_backend.h"
#include "platform/platform.h"
#include "hosts/kit/screenshot.h"
#include "hosts/kit/window_size.h"

namespace platform {
namespace {

void tell(const std::string& line) {
  if (line.empty()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

void SdlBackend::step_scale(int step) {
  // In full screen the picture takes the largest scale the screen holds.
  if (fullscreen()) return;
  const int now = fit_.scale;
  const int next = stepped_scale(now, step, largest_scale_);
  if (next == now) return;
  SDL_SetWindowSize(window_, kScreenColumns * next, kScreenRows * next);
  measure_window();
  presentation_.invalidate();
  windowed_scale_ = next;
  keep_settings();
}

void SdlBackend::window_resized() {
  // The user resized the window by its frame: its picture's scale is the
  // one to keep. Full screen's size is the screen's, not a choice.
  if (fullscreen() || fit_.scale == windowed_scale_) return;
  windowed_scale_ = fit_.scale;
  keep_settings();
}

void SdlBackend::show_title() {
  // The largest scale there is: the screen's in full screen, else what the
  // display holds for the window with its frame.
  const int largest = fullscreen() ? whole_scale(output_w_, output_h_) : largest_scale_;
  std::string title = window_title(fit_.scale, largest);
  if (title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlBackend::screenshot(bool as_shown) {
  const Raster& screen = gfx();
  ShotPicture picture;
  if (as_shown) {
    const PointerLook pointer = current_pointer();
    picture = shown_shot(screen.pixels(), screen.palette(), fit_.scale,
                         pointer.shown, pointer.column, pointer.row);
  } else {
    picture = screen_shot(screen.pixels(), screen.palette());
  }
  tell(save_screenshot_for_user(date(), time_of_day(), picture));
}

void SdlBackend::paste() {
  if (SDL_HasClipboardText() != SDL_TRUE) {
    tell("veltrin: nothing to paste: the clipboard holds no text");
    return;
  }
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return;
  const PasteCounts counts = paste_.start(text);
  SDL_free(text);
  tell(paste_message(counts));
}

void SdlBackend::feed_paste() {
  // One key a poll, and only once the keys before it are read, so the
  // desktop takes the paste as typing and everything else still works.
  if (!paste_.active() || !keys_.empty()) return;
  const uint8_t byte = paste_.take();
  push_keys(&byte, 1);
  idle_polls_ = 0;
}

void SdlBackend::keep_settings() {
  WindowSettings now;
  now.scale = windowed_scale_;
  now.fullscreen = fullscreen();
  tell(keep_window_settings(&kept_, now));
}

}  // namespace platform
