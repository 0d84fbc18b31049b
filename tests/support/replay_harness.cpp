// In-process replay runs, shot pixels and exact screen comparison.
#include "tests/support/replay_harness.h"

#include <cstring>
#include <filesystem>

#include "hosts/kit/png.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"

namespace {

constexpr platform::Rgb kDiffPalette[2] = {{0, 0, 0}, {255, 255, 255}};

std::string OutputPath(const std::string& label, const char* suffix) {
  std::filesystem::create_directories(VELTRIN_TEST_OUTPUT_DIR);
  std::string file = label + suffix;
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  return std::string(VELTRIN_TEST_OUTPUT_DIR) + "/" + file;
}

std::string WritePng(const std::string& path, const uint8_t* pixels,
                     const platform::Rgb* palette, int palette_size) {
  std::string error;
  if (!platform::write_indexed_png(path, pixels, platform::kScreenColumns,
                                   platform::kScreenRows, palette,
                                   palette_size, &error)) {
    return error;
  }
  return path;
}

}  // namespace

ReplayRun RunScript(std::string_view script, const ReplayFlags& flags) {
  return run_replay_text(script, flags, "", "script");
}

const platform::Shot* FindShot(const ReplayRun& run, std::string_view name) {
  for (const platform::Shot& shot : run.shots) {
    if (shot.name == name) return &shot;
  }
  ADD_FAILURE() << "no shot named " << name;
  return nullptr;
}

uint8_t ShotPixel(const platform::Shot& shot, int x, int y) {
  return shot.pixels[static_cast<size_t>(platform::kScreenRows - y) *
                         platform::kScreenColumns +
                     x];
}

Screen ScreenOf(const platform::Shot& shot) {
  Screen screen;
  screen.pixels = shot.pixels;
  std::memcpy(screen.palette, shot.palette, sizeof screen.palette);
  return screen;
}

Screen CurrentScreen() {
  const platform::Raster& raster = platform::gfx();
  Screen screen;
  screen.pixels.assign(raster.pixels(),
                       raster.pixels() + platform::kScreenRows * platform::kScreenColumns);
  std::memcpy(screen.palette, raster.palette(), sizeof screen.palette);
  return screen;
}

std::vector<uint8_t> AreaPixels(const Screen& screen, Area area) {
  std::vector<uint8_t> pixels;
  for (int y = area.y; y <= area.y + area.h; ++y) {
    for (int x = area.x; x <= area.x + area.w; ++x) {
      const int row = platform::kScreenRows - y;
      if (x < 0 || x >= platform::kScreenColumns || row < 0 || row >= platform::kScreenRows) {
        continue;
      }
      pixels.push_back(screen.pixels[static_cast<size_t>(row) * platform::kScreenColumns +
                                     static_cast<size_t>(x)]);
    }
  }
  return pixels;
}

std::string TestLabel(const std::string& prefix, const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string label = prefix + "-" + info->test_suite_name() + "-" + info->name();
  if (!what.empty()) label += "-" + what;
  for (char& c : label) {
    if (c == '/') c = '_';
  }
  return label;
}

Screen DrawnScreen(const std::function<void()>& draw) {
  platform::HeadlessBackend backend;
  ResetDesktopState();
  platform::install(&backend);
  platform::mouse_reset();
  EXPECT_EQ(ScreenOpen(), 1);
  draw();
  Screen screen = CurrentScreen();
  ResetDesktopState();
  platform::install(nullptr);
  return screen;
}

::testing::AssertionResult ScreensMatch(const Screen& actual,
                                        const Screen& expected,
                                        const std::string& label, Area area) {
  constexpr size_t kSize =
      static_cast<size_t>(platform::kScreenRows) * platform::kScreenColumns;
  if (actual.pixels.size() != kSize || expected.pixels.size() != kSize) {
    return ::testing::AssertionFailure() << label << ": not a whole screen";
  }
  // The area's top row first, as the pixels are stored.
  const int first_row = platform::kScreenRows - (area.y + area.h);
  const int last_row = platform::kScreenRows - area.y;
  std::vector<uint8_t> diff(kSize, 0);
  int differing = 0;
  int first_x = -1, first_y = -1;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = area.x; column <= area.x + area.w; ++column) {
      const size_t at =
          static_cast<size_t>(row) * platform::kScreenColumns + column;
      if (actual.pixels[at] == expected.pixels[at]) continue;
      diff[at] = 1;
      if (differing++ == 0) {
        first_x = column;
        first_y = platform::kScreenRows - row;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();

  const size_t first = static_cast<size_t>(platform::kScreenRows - first_y) *
                           platform::kScreenColumns +
                       first_x;
  auto failure = ::testing::AssertionFailure();
  failure << label << ": " << differing << " pixels differ; the first at x "
          << first_x << ", y " << first_y << " is "
          << int{actual.pixels[first]} << ", expected "
          << int{expected.pixels[first]} << "\n  "
          << WritePng(OutputPath(label, "-actual.png"), actual.pixels.data(),
                      actual.palette, platform::kPaletteSize)
          << "\n  "
          << WritePng(OutputPath(label, "-expected.png"),
                      expected.pixels.data(), expected.palette,
                      platform::kPaletteSize)
          << "\n  "
          << WritePng(OutputPath(label, "-diff.png"), diff.data(),
                      kDiffPalette, 2);
  return failure;
}
