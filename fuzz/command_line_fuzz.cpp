// Fuzz target: the command lines of veltrin and veltrin-replay, the input
// split into arguments at its zero bytes. Each program either takes the
// line (its choices within their ranges, and the same choices again from
// the line written out plainly), ends at once with its help or version on
// stdout and nothing on stderr, or refuses it with status 2 and its usage
// on stderr (veltrin first naming what is wrong on one line).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/replay.h"
#include "hosts/kit/command_line.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "command_line_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

struct Argv {
  std::vector<std::string> words;
  std::vector<const char*> pointers;
  int argc() const { return static_cast<int>(words.size()); }
  const char* const* argv() {
    pointers.clear();
    for (const std::string& word : words) pointers.push_back(word.c_str());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

bool Printable(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void CheckVeltrin(Argv args) {
  using platform::SessionFileUse;
  const platform::CommandLineOutcome outcome =
      platform::parse_command_line(args.argc(), args.argv());
  const platform::CommandLine& line = outcome.line;
  if (!outcome.exit_status) {
    if (!outcome.out.empty() || !outcome.err.empty()) {
      Fail("veltrin: taken line with output", outcome.err);
    }
    if (line.display.scale < 0 || line.display.scale > platform::kLargestScale) {
      Fail("veltrin: scale out of range", std::to_string(line.display.scale));
    }
    if ((line.session == SessionFileUse::kNone) != line.session_file.empty()) {
      Fail("veltrin: a session file without its use, or a use without a file",
           line.session_file);
    }
    // Written out plainly, the same choices again.
    Argv plain;
    plain.words.push_back("veltrin");
    if (line.display.scale != 0) {
      plain.words.push_back("--scale=" + std::to_string(line.display.scale));
    }
    if (line.display.fullscreen) plain.words.push_back("--fullscreen");
    const char* uses[] = {"", "--record=", "--play=", "--resume="};
    if (line.session != SessionFileUse::kNone) {
      plain.words.push_back(uses[static_cast<int>(line.session)] + line.session_file);
    }
    const platform::CommandLineOutcome again =
        platform::parse_command_line(plain.argc(), plain.argv());
    if (again.exit_status || !(again.line.display == line.display) ||
        again.line.session != line.session ||
        again.line.session_file != line.session_file) {
      Fail("veltrin: the plain line reads otherwise", again.err);
    }
    return;
  }
  if (*outcome.exit_status == platform::kExitNormal) {
    if (outcome.out.empty() || !outcome.err.empty() ||
        (!line.help && !line.version)) {
      Fail("veltrin: status 0 without help or version", outcome.err);
    }
    return;
  }
  if (*outcome.exit_status != platform::kExitBadCommandLine) {
    Fail("veltrin: status neither 0 nor 2", std::to_string(*outcome.exit_status));
  }
  const std::string usage = "Usage: veltrin [OPTION]...\n";
  const std::string_view err = outcome.err;
  const size_t first_end = err.find('\n');
  if (!outcome.out.empty() || err.substr(0, 9) != "veltrin: " ||
      first_end == std::string_view::npos || first_end <= 9 ||
      err.substr(first_end + 1) != usage ||
      !Printable(err.substr(0, first_end))) {
    Fail("veltrin: refusal not one printable line and the usage", err);
  }
}

void CheckReplay(Argv args) {
  args.words[0] = "veltrin-replay";
  const ReplayCommandLine line =
      parse_replay_command_line(args.argc(), args.argv());
  if (!line.exit_status) {
    if (!line.out.empty() || !line.err.empty()) Fail("replay: taken line with output", line.err);
    if (line.outdir.empty()) Fail("replay: no output folder", line.script);
    if (line.flags.no_mouse && line.flags.no_display) {
      Fail("replay: both --no-mouse and --no-display", line.script);
    }
    Argv plain;
    plain.words.push_back("veltrin-replay");
    if (line.flags.no_mouse) plain.words.push_back("--no-mouse");
    if (line.flags.no_display) plain.words.push_back("--no-display");
    if (!line.flags.gif_path.empty()) plain.words.push_back("--gif=" + line.flags.gif_path);
    plain.words.push_back("--");
    plain.words.push_back(line.script);
    plain.words.push_back(line.outdir);
    const ReplayCommandLine again =
        parse_replay_command_line(plain.argc(), plain.argv());
    if (again.exit_status || again.flags.no_mouse != line.flags.no_mouse ||
        again.flags.no_display != line.flags.no_display ||
        again.flags.gif_path != line.flags.gif_path || again.script != line.script ||
        again.outdir != line.outdir) {
      Fail("replay: the plain line reads otherwise", again.err);
    }
    return;
  }
  if (*line.exit_status == 0) {
    if (line.out.empty() || !line.err.empty()) Fail("replay: status 0 without help or version", line.err);
    return;
  }
  if (*line.exit_status != kReplayBadScript || !line.out.empty() ||
      line.err.rfind("usage: veltrin-replay ", 0) != 0 ||
      line.err.find('\n') != line.err.size() - 1) {
    Fail("replay: refusal not status 2 with the usage", line.err);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Argv args;
  args.words.push_back("veltrin");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < text.size() && args.words.size() < 64) {
    const size_t end = text.find('\0', at);
    args.words.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  CheckVeltrin(args);
  CheckReplay(args);
  return 0;
}
