// Where a Windows user's files go: the settings file and the screenshots'
// folder chosen from the environment, the XDG folders winning when set.
// Plain string choices, so they are checked on every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/screenshot.h"
#include "hosts/kit/settings.h"

namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(platform::windows_settings_path("D:\\conf", appdata), "D:\\conf/veltrin/settings");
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
