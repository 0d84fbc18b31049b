// The baseline of the idle figure: an SDL program that redraws its whole
// window once a second, as a clock that repaints everything would, and
// sleeps in SDL's event wait in between. Its title starts as the desktop's
// does, so the figures' scripts find its window the same way.
// Usage: sdl_tick [SCALE]   (a window of SCALE times 640 x 480, 1 to 3)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::atoi(argv[1]) : 1;
  if (scale < 1 || scale > 3) {
    std::fprintf(stderr, "usage: sdl_tick [SCALE]   (1 to 3)\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Veltrin (redraws once a second)",
                                        SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        640 * scale, 480 * scale, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  bool lit = false;
  Uint32 next = SDL_GetTicks();
  for (;;) {
    const Uint32 now = SDL_GetTicks();
    if (static_cast<Sint32>(now - next) >= 0) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (surface != nullptr) {
        lit = !lit;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, lit ? 170 : 160));
        SDL_UpdateWindowSurface(window);
      }
      next += 1000;
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) && event.type == SDL_QUIT) break;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
