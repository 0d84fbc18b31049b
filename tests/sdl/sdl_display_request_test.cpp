// The display the command line asks for, on SDL's dummy video driver: the
// window's first size at a given scale, and full screen from the start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/sdl/sdl_backend.h"

namespace {

using platform::DisplayRequest;
using platform::SdlBackend;

struct Opened {
  int w = 0, h = 0;
  bool fullscreen = false;
};

Opened Open(const DisplayRequest& request) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlBackend backend(request);
  Opened opened;
  EXPECT_TRUE(backend.open_display()) << SDL_GetError();
  if (backend.window() == nullptr) return opened;
  SDL_GetWindowSize(backend.window(), &opened.w, &opened.h);
  opened.fullscreen =
      (SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
      SDL_WINDOW_FULLSCREEN_DESKTOP;
  backend.close_display();
  return opened;
}

TEST(SdlDisplayRequest, ScaleSetsTheFirstWindowSize) {
  for (int scale : {1, 2, 3}) {
    const Opened opened = Open(DisplayRequest{scale, false});
    EXPECT_EQ(opened.w, 640 * scale) << scale;
    EXPECT_EQ(opened.h, 480 * scale) << scale;
    EXPECT_FALSE(opened.fullscreen) << scale;
  }
}

TEST(SdlDisplayRequest, FullscreenFromTheStart) {
  EXPECT_TRUE(Open(DisplayRequest{0, true}).fullscreen);
  EXPECT_TRUE(Open(DisplayRequest{2, true}).fullscreen);
  EXPECT_FALSE(Open(DisplayRequest{}).fullscreen);
}

}  // namespace
