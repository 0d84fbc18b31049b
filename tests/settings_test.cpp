// The window's kept settings: where the file lives, what each kind of file
// gives (missing, empty, good, malformed, unreadable, out of range), and
// that a written file reads back the same.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/kit/settings.h"
#include "tests/support/permissions.h"

namespace {

namespace fs = std::filesystem;
using platform::WindowSettings;

fs::path Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "settings" / info->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsPath, ConfigHomeWhenAbsoluteElseHome) {
  EXPECT_EQ(platform::settings_path("/cfg", "/home/u"), "/cfg/veltrin/settings");
  EXPECT_EQ(platform::settings_path("/cfg/", "/home/u"), "/cfg/veltrin/settings");
  EXPECT_EQ(platform::settings_path("relative", "/home/u"),
            "/home/u/.config/veltrin/settings");
  EXPECT_EQ(platform::settings_path("", "/home/u"), "/home/u/.config/veltrin/settings");
  EXPECT_EQ(platform::settings_path(nullptr, "/home/u"),
            "/home/u/.config/veltrin/settings");
  EXPECT_EQ(platform::settings_path(nullptr, nullptr), "");
  EXPECT_EQ(platform::settings_path(nullptr, ""), "");
}

// Each kind of file and what the window gets from it; a message only where
// the user has something to mend, naming the file and (when malformed) the line.
TEST(SettingsLoad, EachKindOfFile) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    WindowSettings expected;
    const char* message_tail;  // null: no message
  };
  const Case cases[] = {
      {"missing", nullptr, {}, nullptr},
      {"empty", "", {}, nullptr},
      {"comments and blanks", "# only a comment\n\n   \n", {}, nullptr},
      {"good", "scale = 3\nfullscreen = yes\n", {3, true}, nullptr},
      {"good, tight and CRLF", "fullscreen=no\r\nscale=1\r\n", {1, false}, nullptr},
      {"scale auto", "scale = auto\n", {0, false}, nullptr},
      {"one setting", "fullscreen = yes", {0, true}, nullptr},
      {"comments after values", "scale = 4   # a note\nfullscreen = yes\t# another\n",
       {4, true}, nullptr},
      {"a comment for a value", "scale = # 4\n", {}, ":1: scale must be auto or 1 to 8"},
      {"'#' inside a value", "scale = 4#\n", {}, ":1: scale must be auto or 1 to 8"},
      {"no equals", "scale = 2\nfullscreen\n", {}, ":2: expected NAME = VALUE"},
      {"unknown name", "\nzoom = 2\n", {}, ":2: unknown setting \"zoom\""},
      {"control bytes in a name", "zo\x1b[2Jom\b = 2\n", {}, ":1: unknown setting \"zo?[2Jom?\""},
      {"not a number", "scale = two\n", {}, ":1: scale must be auto or 1 to 8"},
      {"trailing junk", "scale = 2x\n", {}, ":1: scale must be auto or 1 to 8"},
      {"scale 0", "scale = 0\n", {}, ":1: scale must be auto or 1 to 8"},
      {"scale too big", "fullscreen = yes\nscale = 9\n", {}, ":2: scale must be auto or 1 to 8"},
      {"scale negative", "scale = -1\n", {}, ":1: scale must be auto or 1 to 8"},
      {"scale huge", "scale = 99999999999999999999\n", {}, ":1: scale must be auto or 1 to 8"},
      {"bad fullscreen", "fullscreen = true\n", {}, ":1: fullscreen must be yes or no"},
      {"twice", "scale = 2\nscale = 3\n", {}, ":2: scale given twice"},
      {"too long", nullptr, {}, ": longer than 4096 bytes"},
  };
  const fs::path dir = Scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / "settings";
    fs::remove(path);
    if (c.text != nullptr) Write(path, c.text);
    if (std::string(c.what) == "too long") Write(path, "# " + std::string(5000, 'x') + "\n");
    std::string message = "stale";
    const WindowSettings got = platform::load_settings(path.string(), &message);
    EXPECT_EQ(got, c.expected);
    if (c.message_tail == nullptr) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message, path.string() + c.message_tail + "; using the default settings");
    }
  }
}

#ifndef _WIN32  // POSIX permissions
TEST(SettingsLoad, UnreadableFileGivesDefaultsAndSaysSo) {
  const fs::path path = Scratch() / "settings";
  Write(path, "scale = 2\n");
  chmod(path.c_str(), 0);
  const PermissionsAsAnyUser as_anyone;
  ASSERT_TRUE(as_anyone.ok());
  std::string message;
  EXPECT_EQ(platform::load_settings(path.string(), &message), WindowSettings{});
  EXPECT_EQ(message, "cannot read " + path.string() +
                         ": Permission denied; using the default settings");
}
#endif

TEST(SettingsLoad, AFolderInItsPlaceGivesDefaultsAndSaysSo) {
  const fs::path path = Scratch() / "settings";
  fs::create_directories(path);
  std::string message;
  EXPECT_EQ(platform::load_settings(path.string(), &message), WindowSettings{});
  EXPECT_NE(message.find(path.string()), std::string::npos) << message;
}

TEST(SettingsSave, WrittenFileReadsBackAndReplacesTheOld) {
  const fs::path dir = Scratch();
  const fs::path path = dir / "new" / "veltrin" / "settings";  // folders made
  for (const WindowSettings& s : {WindowSettings{2, false}, WindowSettings{0, true},
                                  WindowSettings{8, true}}) {
    std::string message;
    ASSERT_TRUE(platform::save_settings(path.string(), s, &message)) << message;
    EXPECT_EQ(platform::load_settings(path.string(), &message), s);
    EXPECT_EQ(message, "");
  }
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(SettingsSave, AFileWhereTheFolderShouldBeFails) {
  const fs::path dir = Scratch();
  Write(dir / "plain", "x");
  const fs::path path = dir / "plain" / "veltrin" / "settings";
  std::string message;
  EXPECT_FALSE(platform::save_settings(path.string(), {2, false}, &message));
  EXPECT_EQ(message.rfind("cannot write " + path.string() + ": ", 0), 0u) << message;
}

#ifndef _WIN32  // POSIX permissions
TEST(SettingsSave, UnwritableFolderFailsAndLeavesTheOldFile) {
  const fs::path dir = Scratch() / "veltrin";
  fs::create_directories(dir);
  const fs::path path = dir / "settings";
  Write(path, "scale = 3\n");
  chmod(dir.c_str(), 0555);
  std::string message;
  {
    const PermissionsAsAnyUser as_anyone;
    ASSERT_TRUE(as_anyone.ok());
    EXPECT_FALSE(platform::save_settings(path.string(), {1, true}, &message));
  }
  EXPECT_EQ(message.rfind("cannot write " + path.string() + ": Permission denied", 0), 0u)
      << message;
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(platform::load_settings(path.string(), &message), (WindowSettings{3, false}));
}
#endif

TEST(SettingsKeep, WrittenOnlyWhenChangedAndKnownWhenWritten) {
  const fs::path dir = Scratch();
  const fs::path path = dir / "veltrin" / "settings";
  platform::KeptSettings kept{path.string(), {2, false}, false};
  // What the file already holds is not written again.
  EXPECT_EQ(platform::keep_window_settings(&kept, {2, false}), "");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(platform::keep_window_settings(&kept, {3, true}), "");
  EXPECT_EQ(kept.settings, (WindowSettings{3, true}));
  std::string message;
  EXPECT_EQ(platform::load_settings(path.string(), &message), (WindowSettings{3, true}));
  // Kept nowhere: nothing written, nothing to say.
  platform::KeptSettings nowhere;
  EXPECT_EQ(platform::keep_window_settings(&nowhere, {4, false}), "");
  EXPECT_EQ(nowhere.settings, WindowSettings{});
}

TEST(SettingsKeep, AFailedWriteSaysSoAndTriesAgainNextTime) {
  const fs::path dir = Scratch();
  Write(dir / "plain", "x");
  const fs::path path = dir / "plain" / "veltrin" / "settings";
  platform::KeptSettings kept{path.string(), {2, false}, false};
  const std::string said = platform::keep_window_settings(&kept, {3, false});
  EXPECT_EQ(said.rfind("veltrin: window settings not kept: cannot write " + path.string() + ": ", 0),
            0u)
      << said;
  EXPECT_EQ(kept.settings, (WindowSettings{2, false}));
  EXPECT_NE(platform::keep_window_settings(&kept, {3, false}), "");
}

TEST(SettingsStart, TheCommandLineWinsWhereItChooses) {
  using platform::starting_settings;
  EXPECT_EQ(starting_settings({3, true}, {}), (WindowSettings{3, true}));
  EXPECT_EQ(starting_settings({3, false}, {2, false}), (WindowSettings{2, false}));
  EXPECT_EQ(starting_settings({0, false}, {0, true}), (WindowSettings{0, true}));
  EXPECT_EQ(starting_settings({}, {5, true}), (WindowSettings{5, true}));
}

// The example the README gives, as a user would copy it into the file.
TEST(SettingsLoad, TheReadmesExample) {
  std::ifstream readme(std::string(VELTRIN_SOURCE_DIR) + "/README.md");
  std::string line, example;
  bool in_section = false;
  while (std::getline(readme, line)) {
    if (line.rfind("**Settings kept.**", 0) == 0) in_section = true;
    if (!in_section) continue;
    if (line.rfind("    ", 0) == 0) {
      example += line.substr(4) + "\n";
    } else if (!example.empty()) {
      break;
    }
  }
  ASSERT_NE(example.find("scale ="), std::string::npos) << "no example in the README";
  ASSERT_NE(example.find('#'), std::string::npos) << example;
  const auto parse = platform::parse_settings(example);
  EXPECT_EQ(parse.bad_line, 0) << parse.problem << "\n" << example;
  EXPECT_EQ(parse.settings, (WindowSettings{2, false}));
}

TEST(SettingsFormat, ParsesBackToTheSame) {
  for (int scale = 0; scale <= platform::kLargestScale; ++scale) {
    for (bool full : {false, true}) {
      const WindowSettings s{scale, full};
      const auto parse = platform::parse_settings(platform::format_settings(s));
      EXPECT_EQ(parse.bad_line, 0) << parse.problem;
      EXPECT_EQ(parse.settings, s);
    }
  }
}

}  // namespace
