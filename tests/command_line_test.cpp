// The veltrin command line: which command lines start the desktop with
// which display request, which end at once with help or the version, and
// which are refused with one line naming the fault and the usage line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/kit/command_line.h"

namespace {

constexpr char kUsage[] = "Usage: veltrin [OPTION]...\n";

platform::CommandLineOutcome Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "veltrin");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  return platform::parse_command_line(static_cast<int>(words.size()),
                                      argv.data());
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const auto& word : words) joined += "[" + word + "]";
  return joined;
}

TEST(CommandLine, StartsTheDesktopWithTheDisplayAsked) {
  struct Case {
    std::vector<std::string> words;
    int scale;
    bool fullscreen;
  };
  const Case cases[] = {
      {{}, 0, false},
      {{"--scale", "1"}, 1, false},
      {{"--scale", "8"}, 8, false},
      {{"--scale=3"}, 3, false},
      {{"--scale", "02"}, 2, false},
      {{"--fullscreen"}, 0, true},
      {{"--fullscreen", "--scale", "2"}, 2, true},
      {{"--scale", "2", "--scale", "4"}, 4, false},  // the last one counts
      {{"--scale", "2", "--"}, 2, false},
  };
  for (const Case& c : cases) {
    const auto outcome = Parse(c.words);
    EXPECT_FALSE(outcome.exit_status.has_value()) << Joined(c.words);
    EXPECT_EQ(outcome.line.display.scale, c.scale) << Joined(c.words);
    EXPECT_EQ(outcome.line.display.fullscreen, c.fullscreen) << Joined(c.words);
    EXPECT_EQ(outcome.out, "") << Joined(c.words);
    EXPECT_EQ(outcome.err, "") << Joined(c.words);
  }
}

TEST(CommandLine, TakesOneSessionFile) {
  using platform::SessionFileUse;
  struct Case {
    std::vector<std::string> words;
    SessionFileUse use;
    std::string file;
  };
  const Case cases[] = {
      {{}, SessionFileUse::kNone, ""},
      {{"--record", "a.vlt"}, SessionFileUse::kRecord, "a.vlt"},
      {{"--play=b c.txt"}, SessionFileUse::kPlay, "b c.txt"},
      {{"--resume", "-odd"}, SessionFileUse::kResume, "-odd"},
      {{"--scale", "2", "--resume", "r"}, SessionFileUse::kResume, "r"},
  };
  for (const Case& c : cases) {
    const auto outcome = Parse(c.words);
    EXPECT_FALSE(outcome.exit_status.has_value()) << Joined(c.words);
    EXPECT_EQ(outcome.line.session, c.use) << Joined(c.words);
    EXPECT_EQ(outcome.line.session_file, c.file) << Joined(c.words);
  }
}

TEST(CommandLine, RefusesWithOneLineAndTheUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string reason;
  };
  const std::string range = "a whole number from 1 to 8";
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hh"}, "unknown option '-hh'"},
      {{"--Help"}, "unknown option '--Help'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--fullscreen=1"}, "option '--fullscreen' takes no value"},
      {{"--scale"}, "option '--scale' needs a value (N)"},
      {{"--scale", "0"}, "bad value '0' for --scale: " + range},
      {{"--scale", "9"}, "bad value '9' for --scale: " + range},
      {{"--scale", "-2"}, "bad value '-2' for --scale: " + range},
      {{"--scale", "2x"}, "bad value '2x' for --scale: " + range},
      {{"--scale", " 2"}, "bad value ' 2' for --scale: " + range},
      {{"--scale", "99999999999999999999"},
       "bad value '99999999999999999999' for --scale: " + range},
      {{"--scale="}, "bad value '' for --scale: " + range},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--fullscreen", "file.txt"}, "unexpected argument 'file.txt'"},
      {{"--record"}, "option '--record' needs a value (FILE)"},
      {{"--play="}, "bad value '' for --play: a file name"},
      {{"--record", "a", "--play", "b"},
       "bad value 'b' for --play: only one of --record, --play and --resume"},
      {{"--resume", "a", "--resume", "a"},
       "bad value 'a' for --resume: only one of --record, --play and --resume"},
      // A refusal wins over help and stays one readable line.
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--a\nb\x1b"}, "unknown option '--a?b?'"},
      {{"--" + std::string(60, 'z')},
       "unknown option '--" + std::string(38, 'z') + "...'"},
  };
  for (const Case& c : cases) {
    const auto outcome = Parse(c.words);
    ASSERT_TRUE(outcome.exit_status.has_value()) << Joined(c.words);
    EXPECT_EQ(*outcome.exit_status, platform::kExitBadCommandLine)
        << Joined(c.words);
    EXPECT_EQ(outcome.err, "veltrin: " + c.reason + "\n" + kUsage)
        << Joined(c.words);
    EXPECT_EQ(outcome.out, "") << Joined(c.words);
  }
}

TEST(CommandLine, HelpListsEveryOptionWithin80Columns) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"-h"}, {"--help"}, {"--scale", "2", "--help"},
        {"--version", "--help"}}) {
    const auto outcome = Parse(words);
    ASSERT_TRUE(outcome.exit_status.has_value()) << Joined(words);
    EXPECT_EQ(*outcome.exit_status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.rfind(kUsage, 0), 0u) << outcome.out;
    for (const char* listed :
         {"-h, --help", "--version", "--scale N", "--fullscreen", "--record FILE",
          "--play FILE", "--resume FILE", "Alt+Enter", "Exit status"}) {
      EXPECT_NE(outcome.out.find(listed), std::string::npos) << listed;
    }
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

// Windows' "/?" is help there; the help speaks of each system's own places.
TEST(CommandLine, HelpSpeaksOfTheSystemsOwnPlaces) {
  const auto help = Parse({"--help"});
  const auto asked = Parse({"/?"});
#ifdef _WIN32
  ASSERT_TRUE(asked.exit_status.has_value());
  EXPECT_EQ(*asked.exit_status, 0);
  EXPECT_EQ(asked.out, help.out);
  for (const char* named : {"%APPDATA%\\Veltrin\\settings", "%USERPROFILE%\\Pictures", "Alt+F4"}) {
    EXPECT_NE(help.out.find(named), std::string::npos) << named;
  }
  for (const char* foreign : {"XDG_", "~/", "SIGTERM", "veltrin-replay", "X11"}) {
    EXPECT_EQ(help.out.find(foreign), std::string::npos) << foreign;
  }
#else
  ASSERT_TRUE(asked.exit_status.has_value());
  EXPECT_EQ(*asked.exit_status, 2);
  EXPECT_EQ(asked.err, "veltrin: unexpected argument '/?'\n" + std::string(kUsage));
  for (const char* named : {"$XDG_CONFIG_HOME/veltrin/settings", "SIGTERM", "veltrin-replay"}) {
    EXPECT_NE(help.out.find(named), std::string::npos) << named;
  }
#endif
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  const auto outcome = Parse({"--version"});
  ASSERT_TRUE(outcome.exit_status.has_value());
  EXPECT_EQ(*outcome.exit_status, 0);
  EXPECT_EQ(outcome.out, std::string("veltrin ") + VELTRIN_PROJECT_VERSION + "\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(platform::project_version(), VELTRIN_PROJECT_VERSION);
}

}  // namespace
