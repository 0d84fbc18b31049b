// Where a Windows user's files go: the settings file and the screenshots'
// folder chosen from the environment, the XDG folders winning when set.
// Plain string choices, so they are checked on every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/screenshot.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/system_files.h"
#include "platform/raster.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, unsets) a variable to a UTF-8 value, through the
// wide API on Windows, as a user's environment arrives there.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
  ASSERT_EQ(_wputenv_s(platform::wide_text(name).c_str(),
                       value != nullptr ? platform::wide_text(value).c_str() : L""),
            0);
#else
  if (value != nullptr) {
    ASSERT_EQ(setenv(name, value, 1), 0);
  } else {
    ASSERT_EQ(unsetenv(name), 0);
  }
#endif
}

// A profile folder named in Japanese, Greek or Latin-1: the window's
// settings are written there and read back, and a screenshot lands in its
// Pictures folder under the name the message gives. Once through the
// system's own variables (APPDATA and USERPROFILE on Windows, HOME
// elsewhere), once through the XDG ones pointed into it.
TEST(UserFolders, ProfileNamedInAnyScriptKeepsSettingsAndPictures) {
  // Folders as the system writes them: "\\" apart on Windows.
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  std::string root = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/user_folders_unicode";
  std::replace(root.begin(), root.end(), '/', sep[0]);
  std::error_code ignored;
  fs::remove_all(platform::file_path(root), ignored);
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
                           "caf\xC3\xA9"}) {
    for (const bool xdg : {false, true}) {
      SCOPED_TRACE(std::string(name) + (xdg ? " through XDG" : ""));
      const std::string profile = root + sep + (xdg ? "xdg-" : "") + name;
      const std::string pictures = profile + sep + "Pictures";
      ASSERT_TRUE(fs::create_directories(platform::file_path(pictures)));
      std::string settings_file;
      if (xdg) {
        set_variable("XDG_CONFIG_HOME", (profile + sep + "config").c_str());
        set_variable("XDG_PICTURES_DIR", pictures.c_str());
        settings_file = profile + sep + "config" + sep + "veltrin" + sep + "settings";
      } else {
        set_variable("XDG_CONFIG_HOME", nullptr);
        set_variable("XDG_PICTURES_DIR", nullptr);
#ifdef _WIN32
        set_variable("APPDATA", (profile + "\\AppData\\Roaming").c_str());
        set_variable("USERPROFILE", profile.c_str());
        settings_file = profile + "\\AppData\\Roaming\\Veltrin\\settings";
#else
        set_variable("HOME", profile.c_str());
        settings_file = profile + "/.config/veltrin/settings";
#endif
      }
      std::string message;
      platform::KeptSettings kept = platform::read_kept_settings({}, nullptr, &message);
      EXPECT_EQ(message, "");
      EXPECT_EQ(kept.path, settings_file);
      platform::WindowSettings now;
      now.scale = 2;
      EXPECT_EQ(platform::keep_window_settings(&kept, now), "");
      platform::WindowSettings start;
      kept = platform::read_kept_settings({}, &start, &message);
      EXPECT_EQ(message, "");
      EXPECT_EQ(start.scale, 2);

      const std::vector<uint8_t> screen(platform::kScreenColumns * platform::kScreenRows, 1);
      const auto shot = platform::screen_shot(screen.data(), platform::kDefaultPalette);
      platform::CalendarDate date;
      date.year = 2024;
      date.month = 2;
      date.day = 3;
      platform::TimeOfDay time;
      time.hour = 10;
      time.minute = 20;
      time.second = 30;
      const std::string shot_path = pictures + sep + "veltrin-20240203-102030.png";
      EXPECT_EQ(platform::save_screenshot_for_user(date, time, shot),
                "veltrin: screenshot saved as " + shot_path);
      EXPECT_TRUE(fs::is_regular_file(platform::file_path(shot_path)));
    }
  }
}

TEST(WindowsAbsolutePath, DrivesSharesAndRootsOnly) {
  struct Case {
    const char* path;
    bool absolute;
  };
  const Case cases[] = {
      {"C:\\Users\\ann", true}, {"d:/data", true},   {"\\\\server\\share", true},
      {"/tmp/conf", true},      {"\\conf", true},    {"C:relative", false},
      {"C:", false},            {"conf", false},     {"", false},
      {"1:\\x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::windows_absolute_path(c.path), c.absolute) << c.path;
  }
  EXPECT_FALSE(platform::windows_absolute_path(nullptr));
}

TEST(WindowsSettingsPath, ConfigHomeWhenAbsoluteElseAppData) {
  const char* appdata = "C:\\Users\\ann\\AppData\\Roaming";
  EXPECT_EQ(platform::windows_settings_path(nullptr, appdata),
            "C:\\Users\\ann\\AppData\\Roaming\\Veltrin\\settings");
  EXPECT_EQ(platform::windows_settings_path("", "C:\\Roaming\\"), "C:\\Roaming\\Veltrin\\settings");
  EXPECT_EQ(platform::windows_settings_path("relative", appdata),
            "C:\\Users\\ann\\AppData\\Roaming\\Veltrin\\settings");
  EXPECT_EQ(platform::windows_settings_path("D:\\conf", appdata), "D:\\conf\\veltrin\\settings");
  EXPECT_EQ(platform::windows_settings_path("/tmp/conf/", appdata), "/tmp/conf/veltrin/settings");
  EXPECT_EQ(platform::windows_settings_path(nullptr, nullptr), "");
  EXPECT_EQ(platform::windows_settings_path("relative", ""), "");
}

TEST(WindowsPicturesFolder, PicturesDirElseProfilePicturesElseHere) {
  const fs::path root = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "user_folders";
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string profile = root.generic_string() + "/";
  // No Pictures folder in the profile yet: the working folder.
  EXPECT_EQ(platform::windows_pictures_folder(nullptr, profile.c_str()), ".");
  EXPECT_EQ(platform::windows_pictures_folder(nullptr, nullptr), ".");
  EXPECT_EQ(platform::windows_pictures_folder("", ""), ".");
  fs::create_directories(root / "Pictures");
  EXPECT_EQ(platform::windows_pictures_folder(nullptr, profile.c_str()), profile + "Pictures");
  EXPECT_EQ(platform::windows_pictures_folder("relative", profile.c_str()), profile + "Pictures");
  EXPECT_EQ(platform::windows_pictures_folder("E:\\Shots", profile.c_str()), "E:\\Shots");
  EXPECT_EQ(platform::windows_pictures_folder("/tmp/shots", nullptr), "/tmp/shots");
}

#ifdef _WIN32
// The program reads the file APPDATA names when XDG_CONFIG_HOME is unset.
TEST(WindowsSettingsPath, KeptSettingsComeFromAppData) {
  const fs::path root = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "user_folders_appdata";
  fs::remove_all(root);
  const std::string appdata = root.string();
  platform::WindowSettings file;
  file.scale = 3;
  std::string message;
  ASSERT_TRUE(platform::save_settings(appdata + "\\Veltrin\\settings", file, &message)) << message;
  ASSERT_EQ(_putenv_s("XDG_CONFIG_HOME", ""), 0);
  ASSERT_EQ(_putenv_s("APPDATA", appdata.c_str()), 0);
  platform::WindowSettings start;
  const platform::KeptSettings kept = platform::read_kept_settings({}, &start, &message);
  EXPECT_EQ(message, "");
  EXPECT_EQ(kept.path, appdata + "\\Veltrin\\settings");
  EXPECT_EQ(start.scale, 3);
  EXPECT_TRUE(kept.scale_from_file);
}
#endif

}  // namespace
