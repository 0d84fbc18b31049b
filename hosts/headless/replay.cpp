// veltrin-replay: checks the whole script first, then runs the desktop
// exactly as the real program does, on the headless backend, with the
// script streamed line by line, and writes the console and the shots into
// the output folder.
#include "hosts/headless/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/kit/command_line.h"
#include "hosts/kit/file_commit.h"
#ifdef VELTRIN_HAVE_GIF
#include "hosts/kit/gif.h"
#endif
#include "hosts/kit/presentation.h"
#include "hosts/kit/script.h"
#include "hosts/kit/system_files.h"
#include "platform/platform.h"
#include "hosts/kit/view.h"
#include "shell/desktop.h"
#include "hosts/headless/checked_backend.h"

namespace {

constexpr char kUsage[] =
    "usage: veltrin-replay [--no-mouse | --no-display] [--gif FILE.gif] "
    "SCRIPT OUTDIR\n";

constexpr char kHelp[] =
    "Runs the veltrin desktop headless, driven by SCRIPT, and writes\n"
    "OUTDIR/console.txt and a PNG for every shot line into OUTDIR.\n"
    "\n"
    "Options:\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "      --no-mouse    the mouse reset finds no mouse\n"
    "      --no-display  graphics mode cannot be entered\n"
    "      --gif FILE    also write the session as an animated GIF: a frame\n"
    "                    whenever the picture (pointer included) changed,\n"
    "                    timed by the at lines, else 1 ms an input poll\n"
    "\n"
    "Script lines (one a line; # starts a comment):\n"
    "  pointer X Y [BUTTONS]   the pointer at (X, Y), y up; BUTTONS none, or\n"
    "                          left, middle, right joined by +\n"
    "  key TOKEN...            keys: a character, Enter, Ctrl+A, F1, byte:N...\n"
    "  text REST               the rest of the line typed as Latin-1\n"
    "  run N                   let N input polls pass\n"
    "  clock HH:MM:SS [YYYY-MM-DD]  the clock reads this from now on\n"
    "  shot NAME               write OUTDIR/NAME.png\n"
    "  at MILLISECONDS         real-speed time of the next line (never\n"
    "                          decreasing; the replay itself ignores it)\n"
    "\n"
    "Exit status: 0 done, 1 an output file could not be written, 2 a bad\n"
    "command line or script, 3 the script stalled, 4 an invariant broke\n"
    "(VELTRIN_CHECK=1), 5 the desktop could not start.\n";

void add_error(ReplayRun& run, int status, const std::string& message) {
  if (run.status == 0) run.status = status;
  if (!run.error.empty()) run.error += '\n';
  run.error += message;
}

bool make_folder(const std::string& outdir, std::string* error) {
  std::error_code code;
  const auto folder = platform::file_path(outdir);
  std::filesystem::create_directories(folder, code);
  if (std::filesystem::is_directory(folder)) return true;
  *error = "cannot create " + outdir + ": " +
           (code ? code.message() : std::string("not a folder"));
  return false;
}

}  // namespace

namespace {

#ifdef VELTRIN_HAVE_GIF
// The colour index nearest to a colour, for drawing the pointer's black
// and white in the program's own palette.
uint8_t nearest(const platform::Rgb* palette, int r, int g, int b) {
  uint8_t best = 0;
  int best_distance = INT32_MAX;
  for (int i = 0; i < platform::kPaletteSize; ++i) {
    const int dr = palette[i].r - r, dg = palette[i].g - g,
              db = palette[i].b - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// The session's pictures for the GIF: at every input poll, the screen
// with the pointer drawn over it as a window shows it, whenever either
// may have changed.
class SessionPictures {
 public:
  SessionPictures(std::string path, platform::HeadlessBackend& backend)
      : writer_(std::move(path)), backend_(backend),
        picture_(size_t{platform::kScreenRows} * platform::kScreenColumns) {}

  void at_poll() {
    const platform::Raster& screen = platform::gfx();
    const platform::PointerLook look =
        platform::pointer_look(backend_.mouse(), platform::mouse_level());
    if (seen_ && screen.generation() == generation_ && look == look_) return;
    seen_ = true;
    generation_ = screen.generation();
    look_ = look;
    std::memcpy(picture_.data(), screen.pixels(), picture_.size());
    if (look.shown) {
      const platform::Rgb* palette = screen.palette();
      platform::draw_pointer_indices(picture_.data(), look.column, look.row,
                                     nearest(palette, 0, 0, 0),
                                     nearest(palette, 255, 255, 255));
    }
    writer_.picture(picture_.data(), screen.palette(), backend_.time_ms());
  }

  platform::GifWriter& writer() { return writer_; }

 private:
  platform::GifWriter writer_;
  platform::HeadlessBackend& backend_;
  std::vector<uint8_t> picture_;
  bool seen_ = false;
  uint64_t generation_ = 0;
  platform::PointerLook look_;
};

#endif  // VELTRIN_HAVE_GIF

// When the program ended by itself (the Exit icon) before the script did,
// the lines left are named, or they would be dropped without a word.
std::string lines_not_run(platform::ScriptStepper& stepper) {
  const platform::ScriptLine* next = stepper.pending();
  if (next == nullptr) return {};
  const int64_t line = next->line_number;
  const uint64_t left = stepper.count_left();
  return stepper.name() + ":" + std::to_string(line) +
         ": warning: the program ended before this line; " +
         std::to_string(left) +
         (left == 1 ? " script line was not run" : " script lines were not run");
}

// Runs the desktop on a script already checked whole.
ReplayRun run_checked(std::unique_ptr<platform::ScriptReader> reader,
                     const ReplayFlags& flags, const std::string& outdir,
                     bool keep_shots, bool times_from_at) {
  ReplayRun run;
  const std::string script_name = reader->name();
#ifndef VELTRIN_HAVE_GIF
  if (!flags.gif_path.empty()) {
    add_error(run, kReplayBadScript,
             "--gif: this build of veltrin-replay has no GIF writer");
    return run;
  }
#endif
  if (!outdir.empty()) {
    std::string error;
    if (!make_folder(outdir, &error)) {
      add_error(run, kReplayWriteFailed, error);
      return run;
    }
  }

  platform::HeadlessBackend::Options options;
  options.no_mouse = flags.no_mouse;
  options.no_display = flags.no_display;
  options.shot_dir = outdir;
  options.stall_polls = flags.stall_polls;
  options.keep_shots = keep_shots;
  options.times_from_at = times_from_at;
  platform::HeadlessBackend backend(std::move(reader), options);
#ifdef VELTRIN_HAVE_GIF
  std::unique_ptr<SessionPictures> pictures;
  if (!flags.gif_path.empty()) {
    pictures = std::make_unique<SessionPictures>(flags.gif_path, backend);
    backend.watch_polls([&pictures] { pictures->at_poll(); });
  }
#endif
  uint64_t end_ms = 0;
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
    run.status = RunDesktop(run_on) == DesktopEnding::kStartFailed ? kReplayStartFailed : 0;
    end_ms = backend.time_ms();
    if (run.status == 0 && !backend.end_requested()) {
      run.warning = lines_not_run(*backend.stepper());
    }
  } catch (const platform::ScriptAborted&) {
    add_error(run, backend.error_status(), backend.error());
  }
  if (!checked.violation().empty()) {
    add_error(run, kReplayInvariantBroken, checked.violation());
  }
  // The backend dies with this call; leave nothing pointing at it.
  platform::install(nullptr);

  run.console = backend.console();
  run.shots = backend.shots();
#ifdef VELTRIN_HAVE_GIF
  // Written only for a replay that went well, whole or not at all.
  if (pictures && run.status == 0) {
    std::string error;
    if (!pictures->writer().finish(end_ms, &error)) {
      add_error(run, kReplayWriteFailed, error);
    }
    run.gif_frames = pictures->writer().frames();
  }
#else
  (void)end_ms;
#endif
  if (!outdir.empty()) {
    std::string error;
    if (!platform::write_file_whole(platform::join_path(outdir, "console.txt"), run.console,
                                    &error)) {
      add_error(run, kReplayWriteFailed, error);
    }
  }
  return run;
}

}  // namespace

ReplayRun run_replay_text(std::string_view script_text,
                          const ReplayFlags& flags, const std::string& outdir,
                          std::string_view script_name) {
  platform::ScriptReader first(script_text, script_name);
  const platform::ScriptCheck check = platform::check_script(first);
  if (!check.error.empty()) {
    ReplayRun run;
    add_error(run, kReplayBadScript, check.error);
    return run;
  }
  return run_checked(
      std::make_unique<platform::ScriptReader>(script_text, script_name),
      flags, outdir, true, check.at_lines > 0);
}

ReplayRun run_replay_file(const std::string& script_path,
                          const ReplayFlags& flags, const std::string& outdir,
                          bool keep_shots) {
  // Two streaming passes: the whole file is checked before anything runs,
  // and then exactly the bytes checked are run, so a script of any length
  // runs in bounded memory and a malformed one runs nothing.
  const platform::ScriptCheck check = platform::check_script_file(script_path);
  ReplayRun run;
  if (!check.error.empty()) {
    add_error(run, kReplayBadScript, check.error);
    return run;
  }
  std::string error;
  std::unique_ptr<platform::ScriptReader> reader =
      platform::ScriptReader::open_file(script_path, &error);
  if (!reader) {
    add_error(run, kReplayBadScript, error);
    return run;
  }
  reader->limit_bytes(check.bytes);
  return run_checked(std::move(reader), flags, outdir, keep_shots,
                     check.at_lines > 0);
}

ReplayCommandLine parse_replay_command_line(int argc, const char* const* argv) {
  ReplayCommandLine line;
  ReplayFlags& flags = line.flags;
  const auto ends = [&line](int status, std::string out, std::string err) {
    line.exit_status = status;
    line.out = std::move(out);
    line.err = std::move(err);
    return line;
  };
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (!options_done && (arg == "-h" || arg == "--help")) {
      return ends(0, std::string(kUsage) + kHelp, "");
    } else if (!options_done && arg == "--version") {
      return ends(0, platform::version_text("veltrin-replay"), "");
    } else if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--no-mouse" && !flags.no_mouse &&
               !flags.no_display) {
      flags.no_mouse = true;
    } else if (!options_done && arg == "--no-display" && !flags.no_mouse &&
               !flags.no_display) {
      flags.no_display = true;
    } else if (!options_done && (arg == "--gif" || arg.rfind("--gif=", 0) == 0)) {
      std::string path;
      if (arg == "--gif") {
        if (i + 1 < argc && argv[i + 1] != nullptr) path = argv[++i];
      } else {
        path = arg.substr(6);
      }
      if (path.empty() || !flags.gif_path.empty()) {
        return ends(kReplayBadScript, "", kUsage);
      }
      flags.gif_path = path;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return ends(kReplayBadScript, "", kUsage);
    } else {
      // Options come before the operands only.
      options_done = true;
      operands.push_back(arg);
    }
  }
  if (operands.size() != 2 || operands[1].empty()) {
    return ends(kReplayBadScript, "", kUsage);
  }
  line.script = operands[0];
  line.outdir = operands[1];
  return line;
}

int replay_main(int argc, char** argv) {
  const ReplayCommandLine line = parse_replay_command_line(argc, argv);
  if (line.exit_status) {
    std::fputs(line.out.c_str(), stdout);
    std::fputs(line.err.c_str(), stderr);
    return *line.exit_status;
  }
  const ReplayRun run =
      run_replay_file(line.script, line.flags, line.outdir, false);
  if (!run.warning.empty()) {
    std::fprintf(stderr, "%s\n", run.warning.c_str());
  }
  if (!run.error.empty()) std::fprintf(stderr, "%s\n", run.error.c_str());
  return run.status;
}
