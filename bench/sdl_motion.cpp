// The baseline of the drag and latency figures: an SDL program that redraws
// its whole window for input (a pointer motion or a key), at most 60 times a
// second (or RATE, 0 for no limit), and sleeps in SDL's event wait in between. Every redraw changes
// every pixel, so a probe watching any part of the window sees it. Its title
// starts as the desktop's does, so the figures' scripts find its window the
// same way. On its end it writes "motions N" (the motions SDL gave it) and
// "redraws N" to stderr.
// Usage: sdl_motion [SCALE [RATE]]   (a window of SCALE times 640 x 480, 1 to 3)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
  const int rate = argc > 2 ? std::atoi(argv[2]) : 60;
  if (scale < 1 || scale > 3 || rate < 0 || rate > 1000) {
    std::fprintf(stderr, "usage: sdl_motion [SCALE [RATE]]   (1 to 3; redraws a second, 0 to 1000)\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Veltrin (redraws on input)", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640 * scale, 480 * scale, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // A redraw no sooner than this after the one before.
  const Uint64 period_us = rate == 0 ? 0 : 1000000 / static_cast<Uint64>(rate);
  const Uint64 ticks_per_us = SDL_GetPerformanceFrequency() / 1000000;
  long motions = 0;
  long redraws = 0;
  bool wanted = true;  // the first frame
  Uint64 last = 0;
  Uint8 shade = 0;
  for (;;) {
    SDL_Event event;
    int timeout_ms = -1;
    if (wanted) {
      const Uint64 since_us = (SDL_GetPerformanceCounter() - last) / ticks_per_us;
      if (redraws == 0 || since_us >= period_us) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr) {
          shade = static_cast<Uint8>(shade + 1);
          SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, shade, 0, 170));
          SDL_UpdateWindowSurface(window);
        }
        last = SDL_GetPerformanceCounter();
        ++redraws;
        wanted = false;
        continue;
      }
      timeout_ms = static_cast<int>((period_us - since_us + 999) / 1000);
    }
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got == 0) continue;
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_MOUSEMOTION) ++motions;
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_KEYDOWN ||
        event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
      wanted = true;
    }
  }
  std::fprintf(stderr, "motions %ld\nredraws %ld\n", motions, redraws);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
