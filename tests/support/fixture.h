// Test fixture: the desktop's state at load, the headless backend installed
// and the graphics screen open on the full-screen viewport, so a test can
// draw through the desktop's own operations and look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hosts/headless/headless_backend.h"
#include "wm/window.h"

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::HeadlessBackend& backend() { return backend_; }

  // Colour index at the y-up screen point (x, y); y 480 is the top row.
  static uint8_t PixelAt(int x, int y);
  // Writes the screen as test-output/<test name>-<name>.png and returns the
  // path, so a person can look at it.
  std::string SaveShot(const std::string& name) const;

 private:
  platform::HeadlessBackend backend_;
};

// A window record filled as an application fills one: the given geometry,
// flags, title and limits (none by default), default colours, reserved fields
// as applications set them, and the control slots marked unset.
Window FixtureWindow(int16_t x, int16_t y, int16_t w, int16_t h,
                     uint16_t flags, const char* title, int16_t min_w = -1,
                     int16_t min_h = -1, int16_t max_w = -1,
                     int16_t max_h = -1);

// Writes the screen pixels as a PNG in the tests' output folder.
std::string SaveScreenPng(const std::string& file_name);
