#include "tests/support/fixture.h"

#include <cstring>
#include <filesystem>

#include "hosts/kit/png.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"

void DesktopTest::SetUp() {
  ResetDesktopState();
  platform::install(&backend_);
  platform::mouse_reset();
  ASSERT_EQ(ScreenOpen(), 1);
}

void DesktopTest::TearDown() {
  ResetDesktopState();
  platform::install(nullptr);
}

uint8_t DesktopTest::PixelAt(int x, int y) {
  return platform::gfx().pixel(x, SCREEN_HEIGHT - y);
}

std::string SaveScreenPng(const std::string& file_name) {
  std::filesystem::create_directories(VELTRIN_TEST_OUTPUT_DIR);
  std::string path = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/" + file_name;
  std::string error;
  const platform::Raster& r = platform::gfx();
  EXPECT_TRUE(platform::write_indexed_png(path, r.pixels(),
                                          platform::kScreenColumns,
                                          platform::kScreenRows, r.palette(),
                                          platform::kPaletteSize, &error))
      << error;
  return path;
}

std::string DesktopTest::SaveShot(const std::string& name) const {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = std::string(info->test_suite_name()) + "-" +
                     info->name() + "-" + name + ".png";
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  return SaveScreenPng(file);
}

Window FixtureWindow(int16_t x, int16_t y, int16_t w, int16_t h,
                     uint16_t flags, const char* title, int16_t min_w,
                     int16_t min_h, int16_t max_w, int16_t max_h) {
  Window win{};
  win.x = x;
  win.y = y;
  win.w = w;
  win.h = h;
  win.min_w = min_w;
  win.min_h = min_h;
  win.max_w = max_w;
  win.max_h = max_h;
  win.flags = flags;
  win.frame_colour = win.title_colour = win.work_colour = -1;
  win.focus_colour = win.thumb_colour = win.trough_colour = -1;
  win.reserved3 = 2;
  std::strncpy(win.title, title, sizeof win.title - 1);
  win.controls[0] = CONTROLS_UNSET;
  return win;
}
