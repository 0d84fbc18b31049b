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

bool SdlBackend::picture_changed() const {
  return presentation_.changed(gfx(), current_pointer(), progress_look());
}

void SdlBackend::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (surface->w != output_width() || surface->h != output_height()) {
    measure_window();
    presentation_.invalidate();
  }
  Raster& screen = gfx();
  const PresentedRows rows = presentation_.update(screen, current_pointer(), progress_look());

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
      output_.write(presentation_.pixels(), rows, fit(), out, rects,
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

  frame_shown();
  trace::presented(screen.generation(), frame_period_ns());
}

}  // namespace platform
