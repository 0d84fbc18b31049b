// veltrin-replay: parses the whole script first, then runs the desktop
// exactly as the real program does, on the headless backend, and writes
// the console and the shots into the output folder.
#include "hosts/headless/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "platform/command_line.h"
#include "platform/script.h"
#include "platform/platform.h"
#include "shell/desktop.h"
#include "hosts/headless/checked_backend.h"

namespace {

constexpr char kUsage[] =
    "usage: veltrin-replay [--no-mouse | --no-display] SCRIPT OUTDIR\n";

constexpr char kHelp[] =
    "Runs the veltrin desktop headless, driven by SCRIPT, and writes\n"
    "OUTDIR/console.txt and a PNG for every shot line into OUTDIR.\n"
    "\n"
    "Options:\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "      --no-mouse    the mouse reset finds no mouse\n"
    "      --no-display  graphics mode cannot be entered\n"
    "\n"
    "Script lines (one a line; # starts a comment):\n"
    "  pointer X Y [BUTTONS]   the pointer at (X, Y), y up; BUTTONS none, or\n"
    "                          left, middle, right joined by +\n"
    "  key TOKEN...            keys: a character, Enter, Ctrl+A, F1, byte:N...\n"
    "  text REST               the rest of the line typed as Latin-1\n"
    "  run N                   let N input polls pass\n"
    "  clock HH:MM:SS [YYYY-MM-DD]  the clock reads this from now on\n"
    "  shot NAME               write OUTDIR/NAME.png\n"
    "\n"
    "Exit status: 0 done, 1 an output file could not be written, 2 a bad\n"
    "command line or script, 3 the script stalled, 4 an invariant broke\n"
    "(VELTRIN_CHECK=1), 5 the desktop could not start.\n";

// A script is a small text; anything this big is not one.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

void AddError(ReplayRun& run, int status, const std::string& message) {
  if (run.status == 0) run.status = status;
  if (!run.error.empty()) run.error += '\n';
  run.error += message;
}

bool MakeFolder(const std::string& outdir, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(outdir, code);
  if (std::filesystem::is_directory(outdir)) return true;
  *error = "cannot create " + outdir + ": " +
           (code ? code.message() : std::string("not a folder"));
  return false;
}

bool WriteFile(const std::string& path, std::string_view bytes,
               std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int reason = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && reason == 0) reason = errno != 0 ? errno : EIO;
  if (reason == 0) return true;
  *error = "cannot write " + path + ": " + std::strerror(reason);
  return false;
}

bool ReadFile(const std::string& path, std::string* text,
              std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text->append(buffer, got);
    if (text->size() > kMaxScriptBytes) {
      std::fclose(file);
      *error = path + ": script too large";
      return false;
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int reason = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (!failed) return true;
  *error = "cannot read " + path + ": " + std::strerror(reason);
  return false;
}

std::string JoinPath(const std::string& folder, const char* name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

ReplayRun run_replay_text(std::string_view script_text,
                          const ReplayFlags& flags, const std::string& outdir,
                          std::string_view script_name) {
  ReplayRun run;
  auto parsed = platform::parse_script(script_text, script_name);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    AddError(run, kReplayBadScript, *message);
    return run;
  }
  if (!outdir.empty()) {
    std::string error;
    if (!MakeFolder(outdir, &error)) {
      AddError(run, kReplayWriteFailed, error);
      return run;
    }
  }

  platform::HeadlessBackend::Options options;
  options.no_mouse = flags.no_mouse;
  options.no_display = flags.no_display;
  options.shot_dir = outdir;
  options.stall_polls = flags.stall_polls;
  platform::HeadlessBackend backend(std::get<platform::Script>(std::move(parsed)),
                                    options);
  // A debug switch rather than an option, so the command line stays as it
  // is and any in-process replay (the scenario tests) can be checked too.
  const char* check_switch = std::getenv("VELTRIN_CHECK");
  const bool check = flags.check || (check_switch != nullptr &&
                                     std::strcmp(check_switch, "1") == 0);
  CheckedBackend checked(backend, script_name);
  platform::Backend& run_on = check
                                  ? static_cast<platform::Backend&>(checked)
                                  : backend;
  try {
    run.status = RunDesktop(run_on) == kDesktopStartFailed ? kReplayStartFailed
                                                           : 0;
  } catch (const platform::ScriptAborted&) {
    AddError(run, backend.error_status(), backend.error());
  }
  if (!checked.violation().empty()) {
    AddError(run, kReplayInvariantBroken, checked.violation());
  }
  // The backend dies with this call; leave nothing pointing at it.
  platform::install(nullptr);

  run.console = backend.console();
  run.shots = backend.shots();
  if (!outdir.empty()) {
    std::string error;
    if (!WriteFile(JoinPath(outdir, "console.txt"), run.console, &error)) {
      AddError(run, kReplayWriteFailed, error);
    }
  }
  return run;
}

int replay_main(int argc, char** argv) {
  ReplayFlags flags;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && (arg == "-h" || arg == "--help")) {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (!options_done && arg == "--version") {
      const std::string version = platform::version_text("veltrin-replay");
      std::fputs(version.c_str(), stdout);
      return 0;
    } else if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--no-mouse" && !flags.no_mouse &&
               !flags.no_display) {
      flags.no_mouse = true;
    } else if (!options_done && arg == "--no-display" && !flags.no_mouse &&
               !flags.no_display) {
      flags.no_display = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::fputs(kUsage, stderr);
      return kReplayBadScript;
    } else {
      // Options come before the operands only.
      options_done = true;
      operands.push_back(arg);
    }
  }
  if (operands.size() != 2 || operands[1].empty()) {
    std::fputs(kUsage, stderr);
    return kReplayBadScript;
  }

  const std::string& script_path = operands[0];
  std::string text;
  std::string error;
  if (!ReadFile(script_path, &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kReplayBadScript;
  }
  const ReplayRun run = run_replay_text(text, flags, operands[1], script_path);
  if (!run.error.empty()) std::fprintf(stderr, "%s\n", run.error.c_str());
  return run.status;
}
