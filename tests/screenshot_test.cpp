// Screenshots: the pictures folder, the names, the picture at the screen's
// size and scaled with the pointer, and the write that never overwrites.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "hosts/kit/screenshot.h"
#include "hosts/kit/view.h"
#include "tests/support/permissions.h"

namespace {

namespace fs = std::filesystem;
using platform::kScreenColumns;
using platform::kScreenRows;

fs::path Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "screenshot" / info->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A screen with every colour in bands and a mark in the corner.
std::vector<uint8_t> BandedScreen() {
  std::vector<uint8_t> screen(kScreenColumns * kScreenRows);
  for (int y = 0; y < kScreenRows; ++y) {
    for (int x = 0; x < kScreenColumns; ++x) {
      screen[y * kScreenColumns + x] = static_cast<uint8_t>((x / 40) & 15);
    }
  }
  screen[0] = 14;
  return screen;
}

// Reads a PNG back as 8-bit indices with its palette.
struct ReadBack {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<platform::Rgb> palette;
};
ReadBack ReadPng(const fs::path& path) {
  ReadBack out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, colormap.data())) {
    return {};
  }
  for (size_t i = 0; i + 2 < colormap.size() && i / 3 < image.colormap_entries; i += 3) {
    out.palette.push_back({colormap[i], colormap[i + 1], colormap[i + 2]});
  }
  return out;
}

TEST(PicturesFolder, UserDirsForms) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_PICTURES_DIR=\"$HOME/My\\\"Pics\"\n", "/home/u/My\"Pics"},
      {"XDG_PICTURES_DIR=\"relative\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEWORK\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", ""},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::pictures_dir_from_user_dirs(c.text, "/home/u"), c.expected);
  }
  EXPECT_EQ(platform::pictures_dir_from_user_dirs("XDG_PICTURES_DIR=\"$HOME/P\"", ""), "");
}

TEST(PicturesFolder, EnvironmentThenUserDirsThenPicturesThenHere) {
  const fs::path home = Scratch();
  const std::string h = home.string();
  const std::string config = (home / "cfg").string();
  EXPECT_EQ(platform::pictures_folder(nullptr, config.c_str(), h.c_str()), ".");
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(platform::pictures_folder(nullptr, config.c_str(), h.c_str()), h + "/Pictures");
  fs::create_directories(home / "cfg");
  std::ofstream(home / "cfg" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  EXPECT_EQ(platform::pictures_folder(nullptr, config.c_str(), h.c_str()), h + "/Shots");
  EXPECT_EQ(platform::pictures_folder("/given", config.c_str(), h.c_str()), "/given");
  EXPECT_EQ(platform::pictures_folder("relative", config.c_str(), h.c_str()), h + "/Shots");
  // Without XDG_CONFIG_HOME the file is looked for in ~/.config.
  EXPECT_EQ(platform::pictures_folder(nullptr, nullptr, h.c_str()), h + "/Pictures");
  EXPECT_EQ(platform::pictures_folder(nullptr, nullptr, nullptr), ".");
}

TEST(ScreenshotName, DateTimeAndNumber) {
  const platform::CalendarDate date{2026, 1, 2};
  const platform::TimeOfDay time{3, 4, 5, 99};
  EXPECT_EQ(platform::screenshot_name(date, time, 1), "veltrin-20260102-030405.png");
  EXPECT_EQ(platform::screenshot_name(date, time, 2), "veltrin-20260102-030405-2.png");
  EXPECT_EQ(platform::screenshot_name({2031, 12, 24}, {23, 59, 59, 0}, 17),
            "veltrin-20311224-235959-17.png");
}

TEST(ScreenshotPicture, ScreenShotIsTheScreenAndItsPalette) {
  const auto screen = BandedScreen();
  const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
  EXPECT_EQ(shot.width, kScreenColumns);
  EXPECT_EQ(shot.height, kScreenRows);
  EXPECT_EQ(shot.pixels, screen);
  ASSERT_EQ(shot.palette.size(), 16u);
  EXPECT_EQ(shot.palette[3], platform::kDefaultPalette[3]);
}

TEST(ScreenshotPicture, ShownShotIsScaledWithThePointerInItsOwnColours) {
  const auto screen = BandedScreen();
  // A palette whose black and white are gone: the pointer keeps its own.
  platform::Rgb palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {static_cast<uint8_t>(i), 1, 2};
  constexpr int kScale = 3, kColumn = 100, kRow = 200;
  const auto shot = platform::shown_shot(screen.data(), palette, kScale, true, kColumn, kRow);
  ASSERT_EQ(shot.width, kScreenColumns * kScale);
  ASSERT_EQ(shot.height, kScreenRows * kScale);
  ASSERT_EQ(shot.palette.size(), 18u);
  EXPECT_EQ(shot.palette[16], (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(shot.palette[17], (platform::Rgb{255, 255, 255}));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int column = x / kScale, row = y / kScale;
      uint8_t expected = screen[row * kScreenColumns + column];
      const int dx = column - kColumn, dy = row - kRow;
      if (dx >= 0 && dx < platform::kPointerWidth && dy >= 0 && dy < platform::kPointerHeight) {
        const auto cell = platform::pointer_cell(dx, dy);
        if (cell == platform::PointerCell::kOutline) expected = 16;
        if (cell == platform::PointerCell::kFill) expected = 17;
      }
      ASSERT_EQ(shot.pixels[static_cast<size_t>(y) * shot.width + x], expected)
          << "at " << x << "," << y;
    }
  }
  // Hidden, or partly off the screen at the bottom-right corner.
  const auto hidden = platform::shown_shot(screen.data(), palette, 1, false, kColumn, kRow);
  EXPECT_EQ(hidden.pixels, screen);
  const auto corner = platform::shown_shot(screen.data(), palette, 1, true, 639, 479);
  EXPECT_EQ(corner.pixels[479 * 640 + 639], 16);  // the hot spot, outline
  EXPECT_EQ(corner.pixels[479 * 640 + 638], screen[479 * 640 + 638]);
}

TEST(ScreenshotSave, WritesThePictureAndNeverOverwrites) {
  const fs::path dir = Scratch();
  const auto screen = BandedScreen();
  const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
  const platform::CalendarDate date{2026, 12, 24};
  const platform::TimeOfDay time{10, 20, 30, 0};
  // A file already there under the first name stays as it was.
  std::ofstream(dir / "veltrin-20261224-102030.png") << "not mine";
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    std::string path, error;
    ASSERT_TRUE(platform::save_screenshot(dir.string(), date, time, shot, &path, &error))
        << error;
    paths.push_back(path);
  }
  EXPECT_EQ(paths[0], (dir / "veltrin-20261224-102030-2.png").string());
  EXPECT_EQ(paths[1], (dir / "veltrin-20261224-102030-3.png").string());
  EXPECT_EQ(paths[2], (dir / "veltrin-20261224-102030-4.png").string());
  std::ifstream first(dir / "veltrin-20261224-102030.png");
  std::string kept((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not mine");
  const ReadBack back = ReadPng(paths[0]);
  EXPECT_EQ(back.width, kScreenColumns);
  EXPECT_EQ(back.pixels, screen);
  ASSERT_EQ(back.palette.size(), 16u);
  EXPECT_EQ(back.palette[9], platform::kDefaultPalette[9]);
  // Nothing else: no temporary files left.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 4);
}

TEST(ScreenshotSave, UnwritableOrMissingFolderSaysWhyAndLeavesNothing) {
  const fs::path dir = Scratch();
  const auto screen = BandedScreen();
  const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
  std::string path = "unset", error;
  const std::string missing = (dir / "absent").string();
  EXPECT_FALSE(platform::save_screenshot(missing, {2026, 1, 1}, {0, 0, 0, 0}, shot, &path, &error));
  EXPECT_EQ(error, "cannot write " + missing + "/veltrin-20260101-000000.png: No such file or directory");
  EXPECT_EQ(path, "unset");
  // A file where the folder should be stops everyone.
  std::ofstream(dir / "plain") << "x";
  const std::string under_file = (dir / "plain" / "sub").string();
  EXPECT_FALSE(platform::save_screenshot(under_file, {2026, 1, 1}, {0, 0, 0, 0}, shot, &path, &error));
  EXPECT_EQ(error, "cannot write " + under_file + "/veltrin-20260101-000000.png: Not a directory");
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  chmod(locked.c_str(), 0555);
  {
    const PermissionsAsAnyUser as_anyone;
    ASSERT_TRUE(as_anyone.ok());
    EXPECT_FALSE(platform::save_screenshot(locked.string(), {2026, 1, 1}, {0, 0, 0, 0}, shot, &path, &error));
  }
  EXPECT_EQ(error, "cannot write " + locked.string() + "/veltrin-20260101-000000.png: Permission denied");
  chmod(locked.c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(locked));
}

#ifndef _WIN32
// With no pictures folder the shot goes to the working folder, named in
// full; one the user cannot write (a menu launch works in "/") gives way
// to the home folder.
TEST(ScreenshotSave, WorkingFolderInFullElseHome) {
  const fs::path dir = Scratch();
  const fs::path work = dir / "work";
  const fs::path home = dir / "home";
  fs::create_directories(work);
  fs::create_directories(home);
  const auto screen = BandedScreen();
  const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
  const fs::path before = fs::current_path();
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return std::make_pair(value != nullptr, std::string(value != nullptr ? value : ""));
  };
  const auto pictures = keep("XDG_PICTURES_DIR");
  const auto config = keep("XDG_CONFIG_HOME");
  const auto home_was = keep("HOME");
  unsetenv("XDG_PICTURES_DIR");
  setenv("XDG_CONFIG_HOME", (dir / "no-config").c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  fs::current_path(work);
  EXPECT_EQ(platform::save_screenshot_for_user({2026, 5, 6}, {7, 8, 9, 0}, shot),
            "veltrin: screenshot saved as " + work.string() + "/veltrin-20260506-070809.png");
  fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
  {
    PermissionsAsAnyUser as_anyone;
    ASSERT_TRUE(as_anyone.ok());
    EXPECT_EQ(platform::save_screenshot_for_user({2026, 5, 6}, {7, 8, 9, 0}, shot),
              "veltrin: screenshot saved as " + home.string() +
                  "/veltrin-20260506-070809.png (not in the working folder: cannot write " +
                  work.string() + "/veltrin-20260506-070809.png: Permission denied)");
  }
  fs::permissions(work, fs::perms::owner_all);
  fs::current_path(before);
  const auto put_back = [](const char* name, const std::pair<bool, std::string>& was) {
    if (was.first) {
      setenv(name, was.second.c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  put_back("XDG_PICTURES_DIR", pictures);
  put_back("XDG_CONFIG_HOME", config);
  put_back("HOME", home_was);
}
#endif

TEST(ScreenshotSave, ForTheUserOneLineEitherWay) {
  const fs::path dir = Scratch();
  const auto screen = BandedScreen();
  const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
  const char* old = std::getenv("XDG_PICTURES_DIR");
  const std::string kept = old != nullptr ? old : "";
  setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
  EXPECT_EQ(platform::save_screenshot_for_user({2026, 5, 6}, {7, 8, 9, 0}, shot),
            "veltrin: screenshot saved as " + dir.string() + "/veltrin-20260506-070809.png");
  std::ofstream(dir / "file") << "x";
  setenv("XDG_PICTURES_DIR", (dir / "file").c_str(), 1);
  EXPECT_EQ(platform::save_screenshot_for_user({2026, 5, 6}, {7, 8, 9, 0}, shot),
            "veltrin: screenshot not saved: cannot write " + (dir / "file").string() +
                "/veltrin-20260506-070809.png: Not a directory");
  if (old != nullptr) {
    setenv("XDG_PICTURES_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_PICTURES_DIR");
  }
}

}  // namespace
