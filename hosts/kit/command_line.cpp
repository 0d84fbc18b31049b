// The veltrin command line: the option table, its parser and the help text.
#include "hosts/kit/command_line.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "veltrin_version.h"

namespace platform {

namespace {

constexpr std::string_view kProgram = "veltrin";
constexpr std::string_view kUsage = "Usage: veltrin [OPTION]...\n";

// Checks an option's value and stores it; false with *problem saying what a
// good value looks like when the value is refused.
using TakeFn = bool (*)(CommandLine& line, std::string_view value,
                        std::string* problem);

struct OptionRow {
  char short_name;             // '\0' when there is none
  std::string_view long_name;  // without the leading dashes
  std::string_view value;      // the value's name in the help; empty for a switch
  std::string_view help;       // lines joined by '\n'
  TakeFn take;
};

bool take_scale(CommandLine& line, std::string_view value, std::string* problem) {
  int scale = 0;
  bool whole = !value.empty() && value.size() <= 3;
  for (char c : value) {
    if (c < '0' || c > '9') whole = false;
    if (whole) scale = scale * 10 + (c - '0');
  }
  if (!whole || scale < 1 || scale > kLargestScale) {
    char text[64];
    std::snprintf(text, sizeof text, "a whole number from 1 to %d",
                  kLargestScale);
    *problem = text;
    return false;
  }
  line.display.scale = scale;
  return true;
}

// One session file at most: recording, playing and resuming exclude each
// other.
bool take_session_file(CommandLine& line, SessionFileUse use,
                     std::string_view value, std::string* problem) {
  if (value.empty()) {
    *problem = "a file name";
    return false;
  }
  if (line.session != SessionFileUse::kNone) {
    *problem = "only one of --record, --play and --resume";
    return false;
  }
  line.session = use;
  line.session_file = std::string(value);
  return true;
}

// Each system's own words for its places and ways: a Windows user has no
// $XDG_CONFIG_HOME, no SIGTERM and no veltrin-replay.
#ifdef _WIN32
constexpr std::string_view kRecordHelp =
    "record the session into FILE (a new file), a script\n"
    "that --play shows again and --resume goes on with";
#else
constexpr std::string_view kRecordHelp =
    "record the session into FILE (a new file), a replay\n"
    "script that veltrin-replay reproduces exactly";
#endif

constexpr OptionRow kOptions[] = {
    {'h', "help", "", "show this help and exit",
     [](CommandLine& line, std::string_view, std::string*) {
       line.help = true;
       return true;
     }},
    {'\0', "version", "", "show the version and exit",
     [](CommandLine& line, std::string_view, std::string*) {
       line.version = true;
       return true;
     }},
    {'\0', "scale", "N",
     "show the 640 x 480 screen N times its size (1 to 8);\n"
     "without it, the largest size that fits the display",
     take_scale},
    {'\0', "fullscreen", "", "start in full screen",
     [](CommandLine& line, std::string_view, std::string*) {
       line.display.fullscreen = true;
       return true;
     }},
    {'\0', "record", "FILE", kRecordHelp,
     [](CommandLine& line, std::string_view value, std::string* problem) {
       return take_session_file(line, SessionFileUse::kRecord, value, problem);
     }},
    {'\0', "play", "FILE",
     "play the replay script FILE in the window at its recorded\n"
     "speed (ignoring the mouse and keys), then end",
     [](CommandLine& line, std::string_view value, std::string* problem) {
       return take_session_file(line, SessionFileUse::kPlay, value, problem);
     }},
    {'\0', "resume", "FILE",
     "bring back the desktop recorded in FILE as it was left,\n"
     "then go on live, recording into the same FILE",
     [](CommandLine& line, std::string_view value, std::string* problem) {
       return take_session_file(line, SessionFileUse::kResume, value, problem);
     }},
};

// Keys the host itself answers, besides the desktop's own.
struct KeyRow {
  std::string_view keys;
  std::string_view help;
};

constexpr KeyRow kKeys[] = {
    {"Alt+Enter", "full screen on or off"},
    {"Ctrl+Alt+Plus", "the window one size bigger (or Ctrl+Alt+=), up to\n"
                      "the largest that fits the display"},
#ifdef _WIN32
    {"Ctrl+Alt+Minus", "the window one size smaller (the keypad's + and -\n"
                       "work too)"},
#else
    {"Ctrl+Alt+Minus", "the window one size smaller (with the keypad's + and\n"
                       "- too, where the window system passes them on: X11's\n"
                       "default keymap takes them as its video-mode keys)"},
#endif
    {"PrintScreen", "save the screen as a 640 x 480 PNG in the pictures\n"
                    "folder, as veltrin-YYYYMMDD-HHMMSS.png; or Ctrl+Alt+S,\n"
                    "as the desktop environment may take PrintScreen"},
    {"Shift+PrintScreen", "save it as the window shows it: scaled, pointer\n"
                          "included; or Ctrl+Alt+Shift+S"},
    {"Ctrl+Alt+V", "type the clipboard's text into the desktop (Latin-1,\n"
                   "at most 4096 keys)"},
};

#ifdef _WIN32
constexpr std::string_view kFiles =
    "\nNone of these keys reaches the desktop. The window's scale and full\n"
    "screen are kept in %APPDATA%\\Veltrin\\settings; the options above win\n"
    "over it. Screenshots go to your Pictures folder (%USERPROFILE%\\Pictures),\n"
    "else the folder the program was started in.\n";
#else
constexpr std::string_view kFiles =
    "\nNone of these keys reaches the desktop. The window's scale and full\n"
    "screen are kept in $XDG_CONFIG_HOME/veltrin/settings (by default\n"
    "~/.config/veltrin/settings; on Windows %APPDATA%\\Veltrin\\settings);\n"
    "the options above win over it.\n";
#endif

constexpr std::string_view kAbout =
    "A small single-user graphical desktop: a 640 x 480 screen in 16\n"
    "colours, a mouse and the keyboard, in a window.\n";

#ifdef _WIN32
constexpr std::string_view kEndedBy = "(the Exit icon, the window closed,\nAlt+F4 or Ctrl+C), 1";
#else
constexpr std::string_view kEndedBy = "(the Exit icon, the window closed,\nCtrl+C or SIGTERM), 1";
#endif

constexpr std::string_view kExitStatusesRest =
    " when it cannot start (no display, no mouse) or\n"
    "its recording cannot be written, 2 for a bad command line or a session\n"
    "file that cannot be read, is malformed (FILE:LINE: what is wrong) or\n"
    "is already there for --record, 3 when a played script waits for a key\n"
    "it never gives.\n";

std::string option_label(const OptionRow& row) {
  std::string label = "  ";
  if (row.short_name != '\0') {
    label += '-';
    label += row.short_name;
    label += ", ";
  } else {
    label += "    ";
  }
  label += "--";
  label += row.long_name;
  if (!row.value.empty()) {
    label += ' ';
    label += row.value;
  }
  return label;
}

// Rows of "LABEL  TEXT", TEXT's further lines under its first.
void append_table(std::string& out, std::span<const std::string> labels,
                 std::span<const std::string_view> texts, size_t column) {
  for (size_t i = 0; i < labels.size(); ++i) {
    std::string_view text = texts[i];
    std::string line = labels[i];
    while (true) {
      const size_t end = text.find('\n');
      line.resize(column, ' ');
      line += text.substr(0, end);
      out += line;
      out += '\n';
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
      line.clear();
    }
  }
}

std::string help_text() {
  std::vector<std::string> option_labels;
  std::vector<std::string_view> option_texts;
  for (const OptionRow& row : kOptions) {
    option_labels.push_back(option_label(row));
    option_texts.push_back(row.help);
  }
  std::vector<std::string> key_labels;
  std::vector<std::string_view> key_texts;
  for (const KeyRow& row : kKeys) {
    key_labels.push_back("  " + std::string(row.keys));
    key_texts.push_back(row.help);
  }
  size_t column = 0;
  for (const auto& label : option_labels) column = std::max(column, label.size());
  for (const auto& label : key_labels) column = std::max(column, label.size());
  column += 2;

  std::string out(kUsage);
  out += kAbout;
  out += "\nOptions:\n";
  append_table(out, option_labels, option_texts, column);
  out += "\nKeys:\n";
  append_table(out, key_labels, key_texts, column);
  out += kFiles;
  out += '\n';
  out += "Exit status: 0 when the desktop ends ";
  out += kEndedBy;
  out += kExitStatusesRest;
  return out;
}

const OptionRow* find_long(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.long_name == name) return &row;
  }
  return nullptr;
}

const OptionRow* find_short(char name) {
  for (const OptionRow& row : kOptions) {
    if (row.short_name != '\0' && row.short_name == name) return &row;
  }
  return nullptr;
}

void refuse(CommandLineOutcome& outcome, const std::string& reason) {
  outcome.exit_status = kExitBadCommandLine;
  outcome.err = std::string(kProgram) + ": " + reason + "\n" + std::string(kUsage);
}

}  // namespace

std::string shown_word(std::string_view word) {
  constexpr size_t kLongest = 40;
  std::string shown;
  for (size_t i = 0; i < word.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (word.size() > kLongest) shown += "...";
  return shown;
}

CommandLineOutcome parse_command_line(int argc, const char* const* argv) {
  CommandLineOutcome outcome;
  CommandLine& line = outcome.line;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i] != nullptr ? argv[i] : "";
    if (!options_done && word == "--") {
      options_done = true;
      continue;
    }
#ifdef _WIN32
    // Windows' own way to ask a program for its help.
    if (!options_done && word == "/?") {
      line.help = true;
      continue;
    }
#endif
    if (options_done || word.size() < 2 || word[0] != '-') {
      refuse(outcome, "unexpected argument '" + shown_word(word) + "'");
      return outcome;
    }

    const OptionRow* row = nullptr;
    std::string_view name;  // as written, for messages
    std::optional<std::string_view> value;
    if (word[1] == '-') {
      const size_t equals = word.find('=');
      name = word.substr(0, equals);
      if (equals != std::string_view::npos) value = word.substr(equals + 1);
      row = find_long(name.substr(2));
    } else if (word.size() == 2) {
      name = word;
      row = find_short(word[1]);
    } else {
      name = word;
    }
    if (row == nullptr) {
      refuse(outcome, "unknown option '" + shown_word(name) + "'");
      return outcome;
    }

    const std::string full_name = "--" + std::string(row->long_name);
    if (row->value.empty()) {
      if (value) {
        refuse(outcome, "option '" + full_name + "' takes no value");
        return outcome;
      }
    } else if (!value) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        refuse(outcome, "option '" + full_name + "' needs a value (" +
                            std::string(row->value) + ")");
        return outcome;
      }
      value = argv[++i];
    }
    std::string problem;
    if (!row->take(line, value.value_or(""), &problem)) {
      refuse(outcome, "bad value '" + shown_word(*value) + "' for " + full_name +
                          ": " + problem);
      return outcome;
    }
  }

  if (line.help) {
    outcome.exit_status = kExitNormal;
    outcome.out = help_text();
  } else if (line.version) {
    outcome.exit_status = kExitNormal;
    outcome.out = version_text(kProgram);
  }
  return outcome;
}

std::optional<int> take_command_line(int argc, const char* const* argv,
                                     CommandLine* line) {
  CommandLineOutcome outcome = parse_command_line(argc, argv);
  if (!outcome.out.empty()) {
    std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
    std::fflush(stdout);
  }
  if (!outcome.err.empty()) {
    std::fwrite(outcome.err.data(), 1, outcome.err.size(), stderr);
    std::fflush(stderr);
  }
  if (!outcome.exit_status) *line = outcome.line;
  return outcome.exit_status;
}

std::string_view project_version() { return VELTRIN_VERSION; }

std::string version_text(std::string_view program) {
  return std::string(program) + " " + std::string(project_version()) + "\n";
}

}  // namespace platform
