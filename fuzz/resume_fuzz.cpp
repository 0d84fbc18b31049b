// Fuzz target: a session file as --resume reads it. The resume point
// (where an unfinished last line, the Exit mark and what follows it, or a
// closing shot are cut) is the same whether the recording is read from a file or handed
// over in pieces, falls on a line break, keeps every complete line up to
// the last Exit mark's line, and knows the latest `at` of what it keeps;
// the kept text is refused with a message naming one of its lines, or,
// resumed, brings the desktop to the very screen a replay of it ends on.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_file.h"
#include "hosts/headless/headless_backend.h"
#include "hosts/kit/recorder.h"
#include "hosts/kit/script.h"
#include "hosts/kit/session_player.h"
#include "platform/platform.h"
#include "shell/desktop.h"

namespace {

constexpr std::string_view kName = "session.vlt";
// Longer runs than this are skipped: the point is the reading, and a
// short script reaches every screen a long one does.
constexpr uint64_t kMostPolls = 4000;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "resume_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

const std::string& FilePath() { return fuzz::scratch_path(); }

bool Blank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The number after prefix on a line (blanks around it allowed), or 0 when
// the line is none of that kind.
uint64_t NumberAfter(std::string_view line, std::string_view prefix) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0;
  line.remove_prefix(first);
  if (line.substr(0, prefix.size()) != prefix) return 0;
  line.remove_prefix(prefix.size());
  size_t digits = 0;
  uint64_t number = 0;
  while (digits < line.size() && digits < 19 && line[digits] >= '0' && line[digits] <= '9') {
    number = number * 10 + static_cast<uint64_t>(line[digits++] - '0');
  }
  if (digits == 0 || !Blank(line.substr(digits))) return 0;
  return number;
}

// The resume point as the file format has it, read the plainest way.
platform::ResumePoint Expected(std::string_view text) {
  std::vector<size_t> starts, ends;  // complete lines: [start, end) and the break
  for (size_t at = 0; at < text.size();) {
    const size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;
    starts.push_back(at);
    ends.push_back(newline + 1);
    at = newline + 1;
  }
  const auto line = [&](size_t i) {
    return text.substr(starts[i], ends[i] - 1 - starts[i]);
  };
  // The last line with anything on it: the Exit mark, or the closing shot
  // of a session the host ended.
  uint64_t mark = 0;
  bool closing_shot = false;
  size_t last = 0;
  for (size_t i = starts.size(); i-- > 0;) {
    if (Blank(line(i))) continue;
    mark = NumberAfter(line(i), platform::Recorder::kExitMark);
    closing_shot = line(i) == "shot " + std::string(platform::Recorder::kFinalShot);
    last = i;
    break;
  }
  platform::ResumePoint point;
  const uint64_t lines = starts.size();
  point.before_exit = mark >= 1 && mark <= lines;
  point.lines = point.before_exit ? mark - 1 : closing_shot ? last : lines;
  point.bytes = point.lines == 0 ? 0 : ends[point.lines - 1];
  // The user's screenshots so far, numbered on by the resumed session.
  const std::string shot = "shot " + std::string(platform::Recorder::kShotPrefix);
  for (size_t i = 0; i < point.lines; ++i) {
    point.screenshots = std::max(point.screenshots, NumberAfter(line(i), shot));
  }
  return point;
}

// The screen's pixels now.
std::vector<uint8_t> Screen() {
  const uint8_t* pixels = platform::gfx().pixels();
  return std::vector<uint8_t>(pixels, pixels + platform::kScreenRows * platform::kScreenColumns);
}

struct Ending {
  bool ran = false;       // the program ran to the script's end or its own
  bool at_end = false;    // the script ran out (rather than the program ending)
  std::vector<uint8_t> screen;
};

// The replay: the screen at the poll at which the script has run out.
Ending Replay(std::string_view kept) {
  Ending ending;
  platform::HeadlessBackend::Options options;
  options.stall_polls = kMostPolls;
  platform::HeadlessBackend backend(
      std::make_unique<platform::ScriptReader>(kept, kName), options);
  // Each poll starts on what the lines before it made; none comes after
  // the one at which the script ran out but the program's last.
  backend.watch_polls([&] {
    if (!backend.end_requested()) ending.screen = Screen();
  });
  try {
    RunDesktop(backend);
    ending.ran = true;
    ending.at_end = backend.end_requested();
    if (!ending.at_end) ending.screen = Screen();
  } catch (const platform::ScriptAborted&) {
  }
  platform::install(nullptr);
  return ending;
}

// The resume: the screen at the poll at which the session goes on live.
Ending Resume(std::string_view kept) {
  Ending ending;
  platform::HeadlessBackend host;
  platform::ScriptReader reader(kept, kName);
  platform::ScriptStepper lines(reader);
  platform::SessionPlayer::Options options;
  options.mode = platform::SessionPlayer::Mode::kResume;
  int64_t clock = 0;
  options.now_ms = [&clock] { return ++clock; };
  options.sleep_ms = [](int64_t) {};
  options.go_live = [&](const platform::SeenInput&) -> platform::Backend* {
    ending.at_end = true;
    ending.screen = Screen();
    host.request_end();
    return &host;
  };
  platform::SessionPlayer player(host, lines, options);
  RunDesktop(player);
  ending.ran = player.error().empty();
  if (!ending.at_end) ending.screen = Screen();
  platform::install(nullptr);
  return ending;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::claim_scratch("resume_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Handed over in pieces of changing sizes.
  uint32_t state = seed * 2654435761u + 7;
  const platform::ResumePoint pieces = platform::find_resume_point(
      [&](uint64_t offset, char* out, size_t room) -> size_t {
        if (offset >= text.size()) return 0;
        state = state * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>({1 + (state >> 16) % 200, room,
                                                text.size() - offset});
        std::memcpy(out, text.data() + offset, piece);
        return piece;
      });
  // From a file, as the program reads it.
  std::FILE* file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    Fail("cannot write the fuzz file", FilePath());
  }
  std::fclose(file);
  platform::ResumePoint point;
  std::string error;
  if (!platform::find_resume_point(FilePath(), &point, &error)) Fail("file unread", error);
  if (point.bytes != pieces.bytes || point.lines != pieces.lines ||
      point.last_at_ms != pieces.last_at_ms || point.before_exit != pieces.before_exit) {
    Fail("the file and the pieces give other resume points", "");
  }
  const platform::ResumePoint expected = Expected(text);
  if (point.bytes != expected.bytes || point.lines != expected.lines ||
      point.before_exit != expected.before_exit ||
      point.screenshots != expected.screenshots || pieces.screenshots != point.screenshots) {
    Fail("resume point", "at byte " + std::to_string(point.bytes) + ", line " +
                             std::to_string(point.lines) + "; expected byte " +
                             std::to_string(expected.bytes) + ", line " +
                             std::to_string(expected.lines));
  }

  // The kept text as the resume's first pass reads it.
  const std::string_view kept = text.substr(0, point.bytes);
  platform::ScriptReader reader(kept, kName);
  const platform::ScriptCheck check = platform::check_script(reader);
  if (!check.error.empty()) {
    const std::string prefix = std::string(kName) + ":";
    size_t at = prefix.size();
    uint64_t number = 0;
    while (at < check.error.size() && check.error[at] >= '0' &&
           check.error[at] <= '9' && number <= point.lines) {
      number = number * 10 + static_cast<uint64_t>(check.error[at++] - '0');
    }
    if (check.error.rfind(prefix, 0) != 0 || number < 1 || number > point.lines ||
        check.error.compare(at, 2, ": ") != 0 || check.error.find('\n') != std::string::npos) {
      Fail("refusal does not name a kept line", check.error);
    }
    return 0;
  }
  if (check.last_at_ms != point.last_at_ms) {
    Fail("the resume point's latest time is not the script's",
         std::to_string(point.last_at_ms) + " against " + std::to_string(check.last_at_ms));
  }
  if (check.polls > kMostPolls) return 0;

  const Ending replayed = Replay(kept);
  if (!replayed.ran) return 0;  // stalled: the resume would stall alike
  const Ending resumed = Resume(kept);
  if (!resumed.ran) Fail("the resume failed where the replay ran", "");
  if (resumed.at_end != replayed.at_end) {
    Fail("the resume and the replay end differently", resumed.at_end ? "resume at the end" : "");
  }
  if (resumed.screen != replayed.screen) {
    Fail("the resume stops at another screen than the replay", "");
  }
  ResetDesktopState();
  return 0;
}
