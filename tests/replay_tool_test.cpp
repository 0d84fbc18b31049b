// The veltrin-replay binary: exit statuses, stderr messages, console.txt,
// the indexed PNG format of shots, and identical files from two runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "tests/support/replay_harness.h"

// Runs the replay binary as a child process on small scripts and compares its exit status,
// captured output and written files with exact expectations. A fixture gives a test its own
// folder, writes scripts there, spawns the tool and hands back a ToolRun once the child has ended.
// Shots are decoded through libpng into a Png, so their pixels can be set against those the
// harness's RunScript gets from the same script. The expected statuses are 0 for a completed run,
// 1 for output that cannot be written, 2 for bad usage or a bad script, 3 for a stall and 5 for a
// failed start.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Compared whole with stderr after a usage error, but only as the start of stdout for help, where
// more text follows.
constexpr char kUsage[] =
    "usage: veltrin-replay [--no-mouse | --no-display] [--gif FILE.gif] "
    "SCRIPT OUTDIR\n";
// What console.txt holds when the script runs out while the program is still going; a script that
// exits the program gets the "finished" text instead.
constexpr char kAborted[] =
    "Veltrin starting...\nVeltrin was aborted, whoopsie!\n\n";

// A file that cannot be opened reads as an empty string, so two missing files compare equal. Tests
// that compare files therefore also check names or contents.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces any earlier content. The stream closes on return, so the bytes are written out before a
// child is started to read them.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The status stays -1 when the child could not be started or was ended by a signal, which matches
// none of the expected exit statuses.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ReplayTool : public ::testing::Test {
 protected:
  // The folder is emptied before the test, not after it: files from an earlier run cannot satisfy
  // or break the existence checks, and the last run's output stays for inspection.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(VELTRIN_TEST_OUTPUT_DIR) / "replay_tool" / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // A script file in the test's folder.
  std::string Script(const std::string& text, const char* name = "s.txt") {
    const fs::path path = dir_ / name;
    WriteBytes(path, text);
    // Tests build expected messages from this exact string, since the tool prints the script path
    // as it was given.
    return path.string();
  }

  // With file_limit_kib, every file the run writes stops growing at that
  // size and a write past it fails (as on a full disk; the signal that
  // would end the program instead is ignored).
  ToolRun Run(const std::vector<std::string>& args, int file_limit_kib = 0) {
    const std::string out = (dir_ / "stdout").string();
    const std::string err = (dir_ / "stderr").string();
    std::vector<std::string> words;
    if (file_limit_kib > 0) {
      words = {"/bin/bash", "-c",
               "trap '' XFSZ; ulimit -f " + std::to_string(file_limit_kib) +
                   " && exec \"$@\"",
               "bash"};
    }
    words.push_back(VELTRIN_REPLAY_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) ==
        0) {
      int wait_status = 0;
      waitpid(pid, &wait_status, 0);
      if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    } else {
      ADD_FAILURE() << "cannot start " << argv[0];
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    return run;
  }

  fs::path dir_;
};

// The header fields and palette can be filled while `ok` is false; `pixels` is complete only when
// `ok` is true.
struct Png {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int colour_type = -1, bit_depth = -1;
  std::vector<platform::Rgb> palette;
  std::vector<uint8_t> pixels;
};

// A libpng error in here jumps straight back to the setjmp in ReadPngFile. The locals are plain
// pointers and numbers, so no destructor is skipped by the jump.
void ReadRows(png_structp png, png_infop info, Png* image) {
  png_read_info(png, info);
  image->width = png_get_image_width(png, info);
  image->height = png_get_image_height(png, info);
  image->colour_type = png_get_color_type(png, info);
  image->bit_depth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The palette array belongs to `info` and goes away with it, hence the copy. A file without a
  // palette returns 0 and leaves the vector empty.
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      image->palette.push_back({colours[i].red, colours[i].green,
                                colours[i].blue});
    }
  }
  // Accepts just one byte per pixel. A 640 pixel row takes 640 bytes when indexed at 8 bits, but
  // 1920 as 8-bit RGB, which would overrun the row buffer. 8-bit grey also passes, so the colour
  // type needs its own check.
  if (image->bit_depth != 8 || png_get_rowbytes(png, info) != image->width) {
    return;
  }
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  for (uint32_t row = 0; row < image->height; ++row) {
    png_read_row(png, image->pixels.data() + row * image->width, nullptr);
  }
  // Reads on to the end chunk, so a file cut off after its last row still fails. `ok` is set last
  // for that reason.
  png_read_end(png, nullptr);
  image->ok = true;
}

// libpng reports errors by longjmp; the image lives outside this frame.
void ReadPngFile(std::FILE* file, Png* image) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The first return is 0 and starts the read; a libpng error returns here a second time with a
  // non-zero value. Both ways go on to the destroy call.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    ReadRows(png, info, image);
  } else {
    image->ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
}

Png ReadPng(const fs::path& path) {
  Png image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  ReadPngFile(file, &image);
  std::fclose(file);
  return image;
}

// Comparing whole vectors also fixes the length: the PNG must carry exactly these 16 entries.
std::vector<platform::Rgb> DesktopPalette() {
  std::vector<platform::Rgb> palette(platform::kDefaultPalette,
                                     platform::kDefaultPalette + 16);
  palette[3] = {240, 240, 230};
  return palette;
}

TEST_F(ReplayTool, ShotsAreIndexedPngsOfTheScreen) {
  const std::string text = "pointer 100 300\nrun 5\nshot desk\n";
  // None of these three levels exists yet, so the tool has to create the parents as well.
  const fs::path out = dir_ / "made" / "on" / "demand";
  const ToolRun run = Run({Script(text), out.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");  // the console goes to console.txt only
  EXPECT_EQ(ReadBytes(out / "console.txt"), kAborted);

  const Png png = ReadPng(out / "desk.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.palette, DesktopPalette());

  // The file holds the colour indices of the screen as the program drew it.
  const ReplayRun same = RunScript(text);
  ASSERT_EQ(same.shots.size(), 1u);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel vectors.
  EXPECT_TRUE(png.pixels == same.shots[0].pixels);
  // Row 240, column 320: index 153920, the middle of the screen.
  EXPECT_EQ(png.pixels[240 * 640 + 320], 1);  // the blue desktop
}

TEST_F(ReplayTool, TwoRunsGiveIdenticalFiles) {
  // The clock line gives both runs the same start time, so the time of day at which the test runs
  // cannot make the files differ.
  const std::string script = Script(
      "clock 23:59:58 2024-12-31\n"
      "pointer 560 25 left\n"
      "pointer 560 25\n"
      "run 50\n"
      "shot one\n"
      "key 1 + 2 =\n"
      "pointer 200 300 middle\n"
      "run 2000\n"
      "shot two\n");
  const fs::path a = dir_ / "a", b = dir_ / "b";
  ASSERT_EQ(Run({script, a.string()}).status, 0);
  ASSERT_EQ(Run({script, b.string()}).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(a)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"console.txt", "one.png", "two.png"}));
  for (const std::string& name : names) {
    EXPECT_TRUE(ReadBytes(a / name) == ReadBytes(b / name)) << name;
  }
  // The loop above goes by the names in `a` and would not notice an extra file in `b`.
  EXPECT_EQ(std::distance(fs::directory_iterator(b), fs::directory_iterator()),
            3);
}

TEST_F(ReplayTool, MalformedScriptRunsNothing) {
  const fs::path out = dir_ / "out";
  const std::string script = Script("run 1\n\nshot ok\nclick 1 2\n");
  const ToolRun run = Run({script, out.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, script + ":4: unknown command \"click\"\n");
  // The output folder must not even be created before the whole script has been accepted.
  EXPECT_FALSE(fs::exists(out));

  const std::string missing = (dir_ / "missing.txt").string();
  const ToolRun unread = Run({missing, out.string()});
  EXPECT_EQ(unread.status, 2);
  EXPECT_EQ(unread.err,
            "cannot read " + missing + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ReplayTool, AtLinesLeaveEveryFileAsItWas) {
  const std::string plain =
      "clock 10:00:00\npointer 560 25 left\npointer 560 25\nrun 50\n"
      "pointer 300 275 left\npointer 300 275\nkey 1 + 2 =\nrun 8\n"
      "shot one\npointer 200 100\nrun 30\nshot two\n";
  std::string timed;
  uint64_t ms = 0;
  // Puts an `at` line before each of the 12 lines of `plain`, at 0, 333, 666 and so on up to 3663
  // ms.
  for (size_t at = 0; at < plain.size();) {
    // `plain` must end in a newline. Without one, find gives npos, adding 1 wraps to 0, and the
    // loop would start over without end.
    const size_t end = plain.find('\n', at) + 1;
    timed += "at " + std::to_string(ms) + "\n" + plain.substr(at, end - at);
    ms += 333;
    at = end;
  }
  const fs::path a = dir_ / "plain", b = dir_ / "timed";
  ASSERT_EQ(Run({Script(plain, "plain.txt"), a.string()}).status, 0);
  ASSERT_EQ(Run({Script(timed, "timed.txt"), b.string()}).status, 0);
  for (const char* name : {"console.txt", "one.png", "two.png"}) {
    EXPECT_TRUE(ReadBytes(a / name) == ReadBytes(b / name)) << name;
  }
  // Shows that the script really changes the screen between the shots, and that the equal files
  // above were not just missing ones.
  EXPECT_FALSE(ReadBytes(a / "one.png") == ReadBytes(a / "two.png"));
}

TEST_F(ReplayTool, ALateMalformedLineInALongScriptRunsNothing) {
  // Far past the first read of the file, so the whole of it is checked
  // before the first line runs.
  std::string text = "shot early\n";
  for (int i = 0; i < 100000; ++i) text += "at " + std::to_string(i) + "\nrun 1\n";
  text += "at 5\n";
  const fs::path out = dir_ / "out";
  const std::string script = Script(text);
  const ToolRun run = Run({script, out.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            script + ":200002: at 5 is earlier than the at 99999 before it\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ReplayTool, LinesLeftWhenTheProgramEndsAreCounted) {
  struct Case {
    const char* text;
    const char* warning;  // after "SCRIPT:"
  };
  const Case cases[] = {
      // The Exit icon ends the program at its press; the pass still polls
      // the keyboard once, which takes the key line.
      {"pointer 620 25 left\nkey a\nrun 5\n# done\nshot late\npointer 1 1\n",
       ":3: warning: the program ended before this line; 3 script lines were "
       "not run\n"},
      // The release waits for a pointer read that never comes.
      {"pointer 620 25 left\npointer 620 25\n",
       ":2: warning: the program ended before this line; 1 script line was "
       "not run\n"},
      // `at` and `run 0` lines take no poll and are not counted.
      {"pointer 620 25 left\nkey a\nat 5\nrun 0\n", ""},
  };
  for (const Case& c : cases) {
    const std::string s = Script(c.text);
    const fs::path out = dir_ / "out";
    const ToolRun run = Run({s, out.string()});
    EXPECT_EQ(run.status, 0) << c.text;
    // An empty warning means that stderr must be empty too, without even the script path.
    EXPECT_EQ(run.err, c.warning[0] == 0 ? "" : s + c.warning) << c.text;
    EXPECT_EQ(ReadBytes(out / "console.txt"),
              "Veltrin starting...\nVeltrin finished, bye-bye.\n\n")
        << c.text;
    EXPECT_FALSE(fs::exists(out / "late.png")) << c.text;
  }
}

// The rule the README gives for `run N` before a `shot`: the program takes
// one key a pass and polls twice a pass, so the K keys of one line have all
// reached the window after `run 2K-1`, whichever poll the line fell on.
TEST(KeyPolls, RunTwiceTheKeysLessOneBeforeAShot) {
  const std::string open =
      "pointer 560 25 left\npointer 560 25\nrun 50\n"
      "pointer 300 275 left\npointer 300 275\n";
  const char* keys[] = {"key 1", "key 1 2", "key 1 2 3"};
  for (int k = 1; k <= 3; ++k) {
    const std::string typed = std::string(keys[k - 1]) + "\n";
    // The extra `run 1` uses up one poll, which moves the key line to the other of the two polls
    // in a pass.
    for (const char* phase : {"", "run 1\n"}) {  // a key poll, a pointer read
      // Whether the shot after `run N` already shows every key.
      const auto shown_after = [&](int n) {
        // The reference is the same run 100 polls later, so no stored image is needed: if a key
        // were still on its way at `now`, the two shots would differ.
        const ReplayRun run = RunScript(open + phase + typed + "run " +
                                        std::to_string(n) +
                                        "\nshot now\nrun 100\nshot settled\n");
        const platform::Shot* now = FindShot(run, "now");
        const platform::Shot* settled = FindShot(run, "settled");
        return now != nullptr && settled != nullptr &&
               now->pixels == settled->pixels;
      };
      // With three keys, `run 5` is enough in both phases, while `run 4` falls short when the key
      // line lands on a pointer read.
      EXPECT_TRUE(shown_after(2 * k - 1)) << k << " keys, " << phase;
      // A key line at a pointer read needs every one of those polls.
      if (phase[0] != 0) {
        EXPECT_FALSE(shown_after(2 * k - 2)) << k << " keys, " << phase;
      }
    }
  }
}

TEST_F(ReplayTool, GifBesideTheShots) {
#ifndef VELTRIN_HAVE_GIF
  // Leaves the test at once; the code below is still compiled in a build without the GIF writer.
  GTEST_SKIP() << "this build has no GIF writer";
#endif
  const std::string s = Script(
      "at 0\npointer 100 100\nrun 5\nshot a\nat 400\npointer 200 200\n"
      "run 5\nat 900\nrun 1\n");
  const fs::path out = dir_ / "out";
  const fs::path gif = dir_ / "s.gif";
  // The option with its value as the next word or after "=".
  const std::vector<std::vector<std::string>> forms = {
      {"--gif", gif.string(), s, out.string()},
      {"--gif=" + gif.string(), s, out.string()},
  };
  for (const auto& args : forms) {
    // Otherwise the file left by the first form would let the second pass without writing
    // anything.
    fs::remove(gif);
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
    EXPECT_TRUE(fs::exists(out / "a.png")) << args[0];
    // What is in it is the GIF tests' business; here, that it is one.
    const std::string bytes = ReadBytes(gif);
    // Stops the test on a missing or empty file, which ReadBytes gives as an empty string; more
    // than the six signature bytes must be there.
    ASSERT_GT(bytes.size(), 6u) << args[0];
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a") << args[0];
  }

  // An unwritable GIF fails the run as an unwritable shot does; the rest
  // is written.
  const fs::path nowhere = dir_ / "no" / "s.gif";
  // Unlike OUTDIR, the parent folder of the GIF is not created for the caller.
  const ToolRun run = Run({"--gif", nowhere.string(), s, out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cannot write " + nowhere.string() +
                         ": No such file or directory\n");
  EXPECT_TRUE(fs::exists(out / "console.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(ReplayTool, AGifCutShortByAFullDiskFailsTheRunAndLeavesNoFile) {
#ifndef VELTRIN_HAVE_GIF
  GTEST_SKIP() << "this build has no GIF writer";
#endif
  // Sixty frames: far more than 4 KiB, so a write fails on the way; three
  // frames fit the write buffer, so only the close finds no room.
  std::string long_text = "at 0\n";
  for (int i = 0; i < 60; ++i) {
    long_text += "pointer " + std::to_string(100 + 7 * i) + " " +
                 std::to_string(100 + 5 * i) + "\nrun 2\nat " +
                 std::to_string(100 * (i + 1)) + "\n";
  }
  struct Case {
    const char* what;
    std::string script;
    int limit_kib;
    const char* reason;
  };
  const Case cases[] = {
      {"a write fails", long_text + "run 1\n", 4, "Write failed (disk full?)"},
      {"the close fails",
       "at 0\npointer 100 100\nrun 5\nat 400\npointer 200 200\nrun 5\nat 900\nrun 1\n", 1,
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string s = Script(c.script);
    const fs::path out = dir_ / "out";
    const fs::path gif = dir_ / "g.gif";
    const ToolRun run = Run({"--gif", gif.string(), s, out.string()}, c.limit_kib);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "cannot write " + gif.string() + ": " + c.reason + "\n");
    EXPECT_TRUE(fs::exists(out / "console.txt"));
    // Neither the GIF nor its temporary file is left.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out", "s.txt", "stderr", "stdout"}));
  }
}

TEST_F(ReplayTool, AShotThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  // A shot is written whole or not at all: with room for the console but
  // not the picture (a 1 KiB file-size limit), the run fails with the
  // reason, and neither the shot nor its temporary file is left.
  const std::string s = Script("run 3\nshot a\n");
  const fs::path out = dir_ / "out";
  const ToolRun run = Run({s, out.string()}, 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cannot write " + (out / "a.png").string() + ": File too large\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"console.txt"});
}

TEST_F(ReplayTool, UsageErrorsExit2) {
  const std::string s = Script("run 1\n");
  const std::string o = (dir_ / "out").string();
  // Covers too few and too many words, an empty OUTDIR, exclusive or repeated flags, an unknown
  // flag and options after the positional words. In `--gif s o` the option takes the script as its
  // value, which leaves one word too few.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {s},
      {s, o, "extra"},
      {s, ""},
      {"--no-mouse", "--no-display", s, o},
      {"--no-mouse", "--no-mouse", s, o},
      {"--nomouse", s, o},
      {s, o, "--no-mouse"},
      {"--gif", s, o},
      {"--gif=", s, o},
      {"--gif", "a.gif", "--gif=b.gif", s, o},
      {s, o, "--gif", "a.gif"},
  };
  for (const auto& args : bad) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 2) << args.size();
    EXPECT_EQ(run.err, kUsage) << args.size();
  }
  // The rows share one OUTDIR, so a single check after the loop covers them together.
  EXPECT_FALSE(fs::exists(o));
}

TEST_F(ReplayTool, HelpAndVersionRunNothing) {
  const std::string s = Script("shot never\n");
  const std::string o = (dir_ / "out").string();
  // Help wins even beside a complete, valid command line, and over a `--version` that follows it.
  const std::vector<std::vector<std::string>> help = {
      {"-h"}, {"--help"}, {"--no-mouse", "--help", s, o}, {"-h", "--version"}};
  for (const auto& args : help) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
    // A search limited to position 0, which makes this a "starts with" test.
    EXPECT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("clock HH:MM:SS"), std::string::npos);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // Keeps the help text within an 80 column terminal.
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
  const ToolRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("veltrin-replay ") +
                             VELTRIN_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(o));
}

TEST_F(ReplayTool, StartFailuresFollowTheFlags) {
  const std::string s = Script("shot never\n");
  struct Case {
    const char* flag;
    const char* console;
  };
  const Case cases[] = {
      {"--no-mouse", "Veltrin starting...Unable to start Veltrin: No mouse.\n"},
      {"--no-display",
       "Veltrin starting...Unable to start Veltrin: Can't select VGA "
       "display.\n"},
  };
  for (const Case& c : cases) {
    const fs::path out = dir_ / c.flag;
    const ToolRun run = Run({c.flag, s, out.string()});
    EXPECT_EQ(run.status, 5) << c.flag;
    EXPECT_EQ(run.err, "") << c.flag;
    // The console file is written although the program did not get past its start; the script's
    // shot is not.
    EXPECT_EQ(ReadBytes(out / "console.txt"), c.console) << c.flag;
    EXPECT_FALSE(fs::exists(out / "never.png")) << c.flag;
  }
}

TEST_F(ReplayTool, UnwritableOutputExits1) {
  const std::string s = Script("run 3\nshot a\n");

  const fs::path file = dir_ / "plain-file";
  WriteBytes(file, "x");
  const ToolRun not_folder = Run({s, file.string()});
  EXPECT_EQ(not_folder.status, 1);
  // Only the start is compared, leaving the system's reason for the failure open; the message
  // prints it if the check fails.
  EXPECT_EQ(not_folder.err.rfind("cannot create " + file.string() + ": ", 0),
            0u)
      << not_folder.err;

  // A folder where the shot should go: the run stops at the shot, and the
  // console so far is still written.
  const fs::path blocked = dir_ / "blocked";
  fs::create_directories(blocked / "a.png");
  const ToolRun shot = Run({s, blocked.string()});
  EXPECT_EQ(shot.status, 1);
  EXPECT_EQ(shot.err,
            "cannot write " + blocked.string() + "/a.png: Is a directory\n");
  // No "aborted" line follows, unlike kAborted: the text ends where the failed shot stopped the
  // run.
  EXPECT_EQ(ReadBytes(blocked / "console.txt"), "Veltrin starting...");

  const fs::path no_console = dir_ / "no-console";
  fs::create_directories(no_console / "console.txt");
  const ToolRun console = Run({s, no_console.string()});
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.err, "cannot write " + no_console.string() +
                             "/console.txt: Is a directory\n");
  // A console that cannot be written does not cost the shots; the run still ends with status 1.
  EXPECT_TRUE(fs::exists(no_console / "a.png"));
}

TEST_F(ReplayTool, StalledScriptExits3) {
  // A right press on the Exit icon brings up the status screen, which waits
  // for a key and never reads the pointer, so the next pointer line stalls.
  const fs::path out = dir_ / "out";
  const std::string s = Script("pointer 620 25 right\n# waiting\npointer 1 1\n");
  const ToolRun run = Run({s, out.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, s + ":3: stalled: the program is waiting for a key at "
                     "this line\n");

  // The trap as a hand-written script meets it: the release after the
  // press is the line that waits.
  const std::string release = Script(
      "pointer 620 25 right\npointer 620 25\nkey a\n", "release.txt");
  const ToolRun released = Run({release, (dir_ / "released").string()});
  EXPECT_EQ(released.status, 3);
  EXPECT_EQ(released.err, release + ":2: stalled: the program is waiting for "
                                    "a key at this line\n");
  // A key first dismisses the status screen, and the release runs.
  const std::string fixed = Script(
      "pointer 620 25 right\nkey a\npointer 620 25\nrun 3\n", "fixed.txt");
  const ToolRun ok = Run({fixed, (dir_ / "fixed").string()});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  // This looks at the first, stalled run, not the fixed one: a stall still leaves console.txt,
  // holding the text up to that point.
  EXPECT_EQ(ReadBytes(out / "console.txt"), "Veltrin starting...");
}

}  // namespace
