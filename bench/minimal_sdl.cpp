// The least SDL program that shows a picture: a 640 x 480 window, one
// presented frame, then the end. Start-up and memory of the desktop are
// measured against it. It writes the wall-clock time of its present to
// stderr as "first-present-realtime-us N", as the traced desktop does.
// Usage: minimal_sdl [surface | renderer]
//   surface (default): the window's own surface, the way the desktop
//     presents, so the difference is the desktop's own cost;
//   renderer: SDL's default renderer, what most SDL programs start with.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void ReportPresent() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "first-present-realtime-us %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

int Fail() {
  std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
  SDL_Quit();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool renderer_wanted = argc > 1 && std::strcmp(argv[1], "renderer") == 0;
  if (!renderer_wanted) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail();
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       640, 480, 0);
  if (window == nullptr) return Fail();
  if (renderer_wanted) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) return Fail();
    SDL_SetRenderDrawColor(renderer, 0, 0, 170, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    ReportPresent();
    SDL_DestroyRenderer(renderer);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return Fail();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
    if (SDL_UpdateWindowSurface(window) != 0) return Fail();
    ReportPresent();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
