// The SDL2 backend's presentation: the shared picture (hosts/kit/
// presentation.h) scaled into the window's surface, only its changed rows,
// which are all the window system is handed.
#include <algorithm>

#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sdl_trace.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct ConvertTo {
  Uint32 format;
};

// SDL's conversion, for a surface whose pixels are not laid out as the
// picture's; it costs microseconds a row even between equal layouts.
void convert_row(const uint32_t* in, int count, uint8_t* out, void* context) {
  const auto* to = static_cast<const ConvertTo*>(context);
  const int pitch = count * static_cast<int>(sizeof(uint32_t));
  SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_ARGB8888, in, pitch, to->format,
                    out, pitch);
}

}  // namespace

void SdlBackend::wait_retrace() {
  if (window_ == nullptr) return;
  // Frames are shown at the polls; the next one is due at due_ns_. When it
  // is already due, the retrace is now: what is drawn next shows at once.
  int64_t now = PosixHost::monotonic_ns();
  if (now < due_ns_) PosixHost::sleep_until(due_ns_);
}

PointerLook SdlBackend::current_pointer() const {
  return pointer_look(pointer_given_ ? given_pointer_ : mouse_, mouse_level());
}

void SdlBackend::draw_pointer_at(const MouseReading* reading) {
  pointer_given_ = reading != nullptr;
  if (reading != nullptr) given_pointer_ = *reading;
}

bool SdlBackend::picture_changed() const {
  return presentation_.changed(gfx(), current_pointer());
}

void SdlBackend::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (surface->w != output_w_ || surface->h != output_h_) {
    measure_window();
    presentation_.invalidate();
  }
  Raster& screen = gfx();
  const PresentedRows rows = presentation_.update(screen, current_pointer());

  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (rows.whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  // A surface of 32-bit pixels laid out as the picture's (what a 24-bit
  // window system gives) takes the rows as they are.
  const bool same_layout = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                           surface->format->format == SDL_PIXELFORMAT_RGB888;
  OutputSurface out;
  out.pixels = static_cast<uint8_t*>(surface->pixels);
  out.width = surface->w;
  out.height = surface->h;
  out.pitch = surface->pitch;
  out.bytes_per_pixel = surface->format->BytesPerPixel;
  OutputRect rects[PresentedRows::kMaxBands];
  ConvertTo to{surface->format->format};
  const int rect_count =
      output_.write(presentation_.pixels(), rows, fit_, out, rects,
                    same_layout ? nullptr : convert_row, &to);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (rows.whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (rect_count > 0) {
    SDL_Rect sdl_rects[PresentedRows::kMaxBands];
    for (int i = 0; i < rect_count; ++i) {
      sdl_rects[i] = SDL_Rect{rects[i].x, rects[i].y, rects[i].w, rects[i].h};
    }
    SDL_UpdateWindowSurfaceRects(window_, sdl_rects, rect_count);
  }

  due_ns_ = PosixHost::monotonic_ns() + frame_period_ns_;
  ++presents_;
  trace::presented(screen.generation(), frame_period_ns_);
}

}  // namespace platform
