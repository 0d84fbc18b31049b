// veltrin-replay: the real desktop run on the headless backend from a
// replay script, with its console and shots written to an output folder.
// The same run is available in-process for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"

struct ReplayFlags {
  bool no_mouse = false;    // the mouse reset reports no mouse
  bool no_display = false;  // graphics mode cannot be entered
  // Input polls without a pointer read after which the script stalls.
  uint64_t stall_polls = platform::kScriptStallPolls;
  // The invariant checker at every pointer read; a violation ends the run
  // with kReplayInvariantBroken. Also on whenever the environment has
  // VELTRIN_CHECK=1.
  bool check = false;
  // Also write the session as an animated GIF here.
  std::string gif_path;
};

struct ReplayRun {
  int status = 0;  // the tool's exit status
  std::string console;
  std::vector<platform::Shot> shots;
  std::string error;  // what went wrong, one message a line; empty if fine
  // Said on stderr without changing the status: script lines left when
  // the program ended by itself.
  std::string warning;
  uint64_t gif_frames = 0;  // frames in the GIF written
};

// Exit statuses of the tool besides the program's own.
inline constexpr int kReplayWriteFailed = 1;
inline constexpr int kReplayBadScript = 2;
inline constexpr int kReplayStalled = 3;
inline constexpr int kReplayInvariantBroken = 4;
// The desktop's own failed start (no mouse, no display), which exits 1 in
// the veltrin program; 1 here already means an unwritable output file.
inline constexpr int kReplayStartFailed = 5;

// Parses script_text (named script_name in messages) and, when it is well
// formed, runs the desktop on it. With a non-empty outdir the folder is
// created and receives NAME.png for each shot and console.txt.
ReplayRun run_replay_text(std::string_view script_text,
                          const ReplayFlags& flags, const std::string& outdir,
                          std::string_view script_name = "script");

// The same for a script file, read as a stream in two passes (checked
// whole, then run), so its length is not limited by memory. Shots are
// kept in the result only with keep_shots.
ReplayRun run_replay_file(const std::string& script_path,
                          const ReplayFlags& flags, const std::string& outdir,
                          bool keep_shots = true);

// The tool's command line read, without running anything: the flags and
// the two operands, or the status it ends with at once and what it says
// (help or version on stdout, a refusal with the usage on stderr).
struct ReplayCommandLine {
  ReplayFlags flags;
  std::string script;
  std::string outdir;
  std::optional<int> exit_status;
  std::string out;
  std::string err;
};
ReplayCommandLine parse_replay_command_line(int argc, const char* const* argv);

// The tool: veltrin-replay [--no-mouse | --no-display] SCRIPT OUTDIR.
// Messages go to stderr; returns the exit status.
int replay_main(int argc, char** argv);
