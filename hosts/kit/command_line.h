// The veltrin program's command line, the same on every host: one table of
// options, parsed in one place, with the help text made from that table.
//
// To add an option: a field in CommandLine, one row in the option table in
// command_line.cpp (names, value name, help lines, and the function that
// checks and stores the value). Keys worth telling about go in the key
// table beside it; both show up in --help without further work.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How a host should first show the screen.
struct DisplayRequest {
  // A whole factor for the picture; 0 for the largest that fits the display.
  int scale = 0;
  bool fullscreen = false;
  bool operator==(const DisplayRequest&) const = default;
};

inline constexpr int kLargestScale = 8;

// What the desktop does with a session file: nothing (a plain session),
// record a new session into it, play it back in the window, or bring the
// recorded desktop back and go on recording.
enum class SessionFileUse { kNone, kRecord, kPlay, kResume };

struct CommandLine {
  bool help = false;
  bool version = false;
  DisplayRequest display;
  SessionFileUse session = SessionFileUse::kNone;
  std::string session_file;
};

// Exit statuses of the command line's own ends; the desktop's are 0 for an
// end and 1 for a failed start.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitBadCommandLine = 2;

// What to do after reading the command line.
struct CommandLineOutcome {
  CommandLine line;
  // Set when the program ends here (help, version or a bad command line),
  // with what goes to standard output and to standard error.
  std::optional<int> exit_status;
  std::string out;
  std::string err;
};

// Reads argv (argv[0] is the program's own name and is skipped). Pure: no
// output, no exit; for tests and for hosts that show text their own way.
CommandLineOutcome parse_command_line(int argc, const char* const* argv);

// The host's entry: parses, writes the help, version or refusal to
// stdout/stderr, and returns the exit status when the program must end
// here; otherwise fills *line and returns nothing.
std::optional<int> take_command_line(int argc, const char* const* argv,
                                     CommandLine* line);

// A word the user gave (an argument, a setting's name) as a message shows
// it: control bytes as '?' and a long word cut after 40 bytes with "...",
// so the message stays one readable line.
std::string shown_word(std::string_view word);

// "NAME VERSION\n", the version being the project's.
std::string version_text(std::string_view program);
std::string_view project_version();

}  // namespace platform
