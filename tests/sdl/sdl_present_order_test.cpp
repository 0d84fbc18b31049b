// When the SDL backend shows a pointer move: together with what the program
// draws for it once it has read the mouse, not a frame before; and at most
// two polls later when nobody reads the mouse (a dialogue waiting for a key).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "hosts/sdl/sdl_backend.h"

namespace {

using platform::SdlBackend;

class SdlPresentOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = std::make_unique<SdlBackend>();
    platform::install(backend_.get());
    platform::graphics_enter();
    ASSERT_TRUE(platform::in_graphics()) << SDL_GetError();
    platform::mouse_reset();
    platform::mouse_show();
    backend_->read_mouse();
    NextFrame();
  }
  void TearDown() override {
    platform::graphics_leave();
    platform::install(nullptr);
    backend_.reset();
  }

  SdlBackend& backend() { return *backend_; }
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(backend_->window());
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Lets the frame come and polls once, as the main loop's key poll does.
  void NextFrame() {
    backend_->wait_retrace();
    backend_->key_waiting();
  }
  uint32_t Shown(int column, int row) {
    return backend_->presented()[row * platform::kScreenColumns + column];
  }

 private:
  std::unique_ptr<SdlBackend> backend_;
};

constexpr uint32_t kOutline = 0xFF000000u;  // the pointer's hot spot

TEST_F(SdlPresentOrderTest, MoveIsShownWithTheDrawingMadeForIt) {
  const uint64_t shown = backend().present_count();
  Motion(100, 50);
  NextFrame();  // the key poll takes the move: not shown alone
  EXPECT_EQ(backend().present_count(), shown);

  // The main loop reads the mouse, paints its status line, polls keys.
  backend().read_mouse();
  EXPECT_EQ(backend().present_count(), shown);
  platform::gfx().plot(0, 0, 14);
  NextFrame();
  EXPECT_EQ(backend().present_count(), shown + 1);
  EXPECT_EQ(Shown(100, 50), kOutline);
  EXPECT_EQ(Shown(0, 0), 0xFFFFFF55u);  // yellow, in the same frame
}

TEST_F(SdlPresentOrderTest, UnreadMoveWaitsAtMostTwoPolls) {
  const uint64_t shown = backend().present_count();
  Motion(300, 200);
  NextFrame();
  NextFrame();
  EXPECT_EQ(backend().present_count(), shown);
  NextFrame();
  EXPECT_EQ(backend().present_count(), shown + 1);
  EXPECT_EQ(Shown(300, 200), kOutline);
}

}  // namespace
