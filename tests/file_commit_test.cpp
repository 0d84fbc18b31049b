// Whole-file writes: a temporary file made exclusively beside the target,
// then one move onto the target's name. Each case checks the target's
// bytes afterwards and that no temporary file is left in the folder, on
// every system the program is built for (the Windows build runs it under
// wine), with folder names in and outside any ANSI code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/system_files.h"

namespace {

namespace fs = std::filesystem;

// The folders a case runs in: one plain, three named the way users' are.
const char* const kFolderNames[] = {"plain", "\xE6\x97\xA5\xE6\x9C\xAC",
                                    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
                                    "caf\xC3\xA9"};

std::string test_root() { return std::string(VELTRIN_TEST_OUTPUT_DIR) + "/file_commit"; }

std::string read_back(const std::string& path) {
  std::FILE* file = platform::open_file(path, "rb");
  if (file == nullptr) return "(missing)";
  std::string text;
  char buffer[256];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

void put(const std::string& path, const std::string& bytes) {
  std::FILE* file = platform::open_file(path, "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void set_read_only(const std::string& path, bool read_only) {
  std::error_code ignored;
  fs::permissions(platform::file_path(path),
                  read_only ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                            : fs::perms::owner_read | fs::perms::owner_write,
                  ignored);
}

// The names in the folder, so a left temporary file shows.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code code;
  for (const auto& entry : fs::directory_iterator(platform::file_path(folder), code)) {
    names.push_back(reinterpret_cast<const char*>(entry.path().filename().u8string().c_str()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

enum class Before { kMissing, kThere, kReadOnly, kNoFolder };

TEST(WholeFileWrite, ReplacesOrRefusesAndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    Before before;
    bool written;          // the new bytes are the target's
    const char* reason;    // the error's end when not written
  };
  const Case cases[] = {
      {"missing target", Before::kMissing, true, ""},
      {"existing target", Before::kThere, true, ""},
#ifdef _WIN32
      // Windows keeps a read-only file as it is; the user marked it so.
      {"read-only target", Before::kReadOnly, false, ": Permission denied"},
#else
      // POSIX: the folder's permission decides, as for any rename.
      {"read-only target", Before::kReadOnly, true, ""},
#endif
      {"missing folder", Before::kNoFolder, false, ": No such file or directory"},
  };
  for (const char* folder_name : kFolderNames) {
    const std::string folder = test_root() + "/" + folder_name;
    std::error_code ignored;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + folder_name);
      set_read_only(folder + "/target", false);
      fs::remove_all(platform::file_path(folder), ignored);
      ASSERT_TRUE(fs::create_directories(platform::file_path(folder)));
      const std::string target =
          c.before == Before::kNoFolder ? folder + "/gone/target" : folder + "/target";
      if (c.before == Before::kThere || c.before == Before::kReadOnly) put(target, "old");
      if (c.before == Before::kReadOnly) set_read_only(target, true);

      std::string error;
      const bool ok = platform::write_file_whole(target, "new\n", &error);
      EXPECT_EQ(ok, c.written) << error;
      if (c.written) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(read_back(target), "new\n");
      } else {
        EXPECT_EQ(error, "cannot write " + target + c.reason);
        EXPECT_EQ(read_back(target), c.before == Before::kNoFolder ? "(missing)" : "old");
      }
      const std::vector<std::string> expected =
          c.before == Before::kNoFolder ? std::vector<std::string>{}
                                        : std::vector<std::string>{"target"};
      EXPECT_EQ(names_in(folder), expected);
      set_read_only(target, false);
    }
  }
}

TEST(WholeFileWrite, CommitWithoutReplaceNeverTakesAnExistingName) {
  for (const char* folder_name : kFolderNames) {
    SCOPED_TRACE(folder_name);
    const std::string folder = test_root() + "/free-" + folder_name;
    std::error_code ignored;
    fs::remove_all(platform::file_path(folder), ignored);
    ASSERT_TRUE(fs::create_directories(platform::file_path(folder)));
    put(folder + "/shot.png", "first");

    platform::PendingFile pending(folder + "/shot.png");
    std::string error;
    ASSERT_TRUE(pending.open(&error)) << error;
    std::fputs("second", pending.file());
    bool exists = false;
    EXPECT_FALSE(pending.commit(false, &exists, &error));
    EXPECT_TRUE(exists);
    EXPECT_EQ(read_back(folder + "/shot.png"), "first");
    // The temporary file stays for the next name, which is free.
    EXPECT_TRUE(pending.commit_to(folder + "/shot-2.png", false, &exists, &error)) << error;
    EXPECT_FALSE(exists);
    EXPECT_EQ(read_back(folder + "/shot-2.png"), "second");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"shot-2.png", "shot.png"}));
  }
}

TEST(WholeFileWrite, DiscardedWriteLeavesNothing) {
  const std::string folder = test_root() + "/discard";
  std::error_code ignored;
  fs::remove_all(platform::file_path(folder), ignored);
  ASSERT_TRUE(fs::create_directories(platform::file_path(folder)));
  {
    platform::PendingFile pending(folder + "/settings");
    std::string error;
    ASSERT_TRUE(pending.open(&error)) << error;
    std::fputs("half", pending.file());
  }
  EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

TEST(WindowsJoin, KeepsTheFolderOwnSeparator) {
  struct Case {
    const char* folder;
    const char* relative;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\Users\\ann", "Pictures", "C:\\Users\\ann\\Pictures"},
      {"C:\\Users\\ann\\", "Veltrin/settings", "C:\\Users\\ann\\Veltrin\\settings"},
      {"/tmp/conf", "veltrin/settings", "/tmp/conf/veltrin/settings"},
      {"/tmp/conf/", "veltrin/settings", "/tmp/conf/veltrin/settings"},
      {"D:/shots", "a.png", "D:/shots/a.png"},
      {".", "a.png", ".\\a.png"},
      {"", "a.png", "a.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::windows_join(c.folder, c.relative), c.joined) << c.folder;
  }
}

}  // namespace
