// The display the command line asks for, on SDL's dummy video driver: the
// window's first size at a given scale, a scale the display cannot hold,
// and full screen from the start.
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

// The dummy driver's display is 1024 x 768: it holds scale 1 only, and a
// larger scale asked for gives way to it with one line saying so.
TEST(SdlDisplayRequest, ScaleSetsTheFirstWindowSize) {
  struct Case {
    int scale, w, h;
    const char* said;
  };
  const Case cases[] = {
      {1, 640, 480, ""},
      {2, 640, 480,
       "veltrin: the display (1024 x 768) cannot hold the window at scale 2; opening it "
       "at the largest scale that fits\n"},
      {8, 640, 480,
       "veltrin: the display (1024 x 768) cannot hold the window at scale 8; opening it "
       "at the largest scale that fits\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const Opened opened = Open(DisplayRequest{c.scale, false});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.scale;
    EXPECT_EQ(opened.w, c.w) << c.scale;
    EXPECT_EQ(opened.h, c.h) << c.scale;
    EXPECT_FALSE(opened.fullscreen) << c.scale;
  }
}

TEST(SdlDisplayRequest, FullscreenFromTheStart) {
  EXPECT_TRUE(Open(DisplayRequest{0, true}).fullscreen);
  EXPECT_TRUE(Open(DisplayRequest{2, true}).fullscreen);
  EXPECT_FALSE(Open(DisplayRequest{}).fullscreen);
}

}  // namespace
