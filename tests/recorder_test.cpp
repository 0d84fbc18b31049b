// The recorder: a session driven on the headless backend is recorded, the
// recording is replayed, and the replay must show every screen the live
// session showed at the same input poll, end on the same screen, and hand
// the program the same input.
#include "hosts/kit/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"
#include "hosts/kit/script.h"
#include "hosts/kit/session_file.h"
#include "hosts/kit/session_player.h"
#include "shell/desktop.h"
#include "tests/support/driven_desktop.h"
#include "tests/support/replay_harness.h"

namespace {

using platform::Backend;
using platform::MouseReading;

// Keeps what is appended, as a file would; can be made to fail.
class StringSink : public platform::RecordSink {
 public:
  bool append(std::string_view text, std::string* error) override {
    if (fail_) {
      *error = "disk full";
      return false;
    }
    text_.append(text);
    ++appends_;
    return true;
  }
  std::string text_;
  int appends_ = 0;
  bool fail_ = false;
};

// One entry for each input poll after which the screen differs from the
// screen at the last entry: where in the session each new screen appeared.
struct ScreenChange {
  uint64_t poll;
  uint64_t hash;
  bool operator==(const ScreenChange&) const = default;
};

uint64_t ScreenHash() {
  const uint8_t* p = platform::gfx().pixels();
  constexpr size_t kBytes = platform::kScreenRows * platform::kScreenColumns;
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < kBytes; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, p + i, sizeof word);
    h = (h ^ word) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (int i = 0; i < platform::kPaletteSize; ++i) {
    const platform::Rgb c = platform::gfx().palette()[i];
    h = (h ^ c.r ^ (c.g << 8) ^ (c.b << 16)) * 0x100000001B3ull;
  }
  return h;
}

// Passes everything to the backend below.
class Forward : public platform::ForwardingBackend {
 public:
  explicit Forward(Backend& inner) : ForwardingBackend(inner), inner_(inner) {}

 protected:
  Backend& inner_;
};

// Notes each new screen at the poll that first sees it, and what the
// program was handed at each poll.
class Watch : public Forward {
 public:
  using Forward::Forward;
  MouseReading read_mouse() override {
    note();
    const MouseReading r = inner_.read_mouse();
    input_.push_back("p" + std::to_string(r.column) + "," +
                     std::to_string(r.row) + "," + std::to_string(r.buttons));
    return r;
  }
  bool key_waiting() override {
    note();
    const bool waiting = inner_.key_waiting();
    input_.push_back(waiting ? "k1" : "k0");
    return waiting;
  }
  uint8_t read_key_byte() override {
    const uint8_t b = inner_.read_key_byte();
    input_.back() += " b" + std::to_string(b);
    return b;
  }
  platform::TimeOfDay time_of_day() override {
    const platform::TimeOfDay t = inner_.time_of_day();
    if (!input_.empty()) {
      input_.back() += " t" + std::to_string(t.hour * 3600 + t.minute * 60 +
                                             t.second);
    }
    return t;
  }

  std::vector<ScreenChange> changes_;
  std::vector<std::string> input_;  // one entry a poll

 private:
  void note() {
    const uint64_t generation = platform::gfx().generation();
    if (generation != last_generation_ || polls_ == 0) {
      last_generation_ = generation;
      const uint64_t hash = ScreenHash();
      if (changes_.empty() || changes_.back().hash != hash) {
        changes_.push_back({polls_, hash});
      }
    }
    ++polls_;
  }
  uint64_t last_generation_ = 0;
  uint64_t polls_ = 0;
};

// Turns a left press in the Exit icon's cell into a right press (the status
// screen), so a long random session is not cut short by quitting. It sits
// below the recorder: the host's readings as the recorder confines them.
class NoExit : public Forward {
 public:
  using Forward::Forward;
  MouseReading read_mouse() override {
    MouseReading r = inner_.read_mouse();
    const int column = std::clamp<int>(r.column, 0, platform::kScreenColumns - 1);
    const int row = std::clamp<int>(r.row, 0, platform::kScreenRows - 1);
    if (column >= 600 && row >= platform::kScreenRows - 51 &&
        (r.buttons & platform::kDeviceButtonLeft) != 0) {
      r.buttons = static_cast<uint16_t>(
          (r.buttons & ~platform::kDeviceButtonLeft) |
          platform::kDeviceButtonRight);
    }
    return r;
  }
};

struct Live {
  std::string script;
  std::vector<ScreenChange> changes;
  std::vector<std::string> input;
  std::vector<uint8_t> final_screen;
  bool quit = false;
};

platform::Recorder::Options Untimed() {
  platform::Recorder::Options options;
  options.timing = false;
  options.header = {"recorded by recorder_test"};
  // A millisecond a poll, so the clock is looked at every few polls.
  options.now_ms = [n = int64_t{0}]() mutable { return n++; };
  return options;
}

Live RecordDriven(DrivenBackend::Feed feed,
                  platform::Recorder::Options options = Untimed(),
                  bool keep_running = false) {
  DrivenBackend::Checks checks;
  checks.flat_allocations = false;
  DrivenBackend driven(std::move(feed), checks);
  NoExit no_exit(driven);
  StringSink sink;
  platform::Recorder recorder(keep_running ? static_cast<Backend&>(no_exit)
                                           : driven,
                              sink, std::move(options));
  Watch watch(recorder);
  RunDesktop(watch);
  Live live;
  live.quit = TheShell.QuitRequested != 0;
  recorder.finish(live.quit);
  EXPECT_EQ(driven.violation(), "");
  live.final_screen.assign(
      platform::gfx().pixels(),
      platform::gfx().pixels() + platform::kScreenRows * platform::kScreenColumns);
  platform::install(nullptr);
  live.script = sink.text_;
  live.changes = watch.changes_;
  live.input = watch.input_;
  return live;
}

struct Replayed {
  std::string error;
  std::vector<ScreenChange> changes;
  std::vector<std::string> input;
  std::vector<uint8_t> final_screen;
  std::string console;
};

Replayed Replay(const std::string& text, uint64_t stall_polls = 1000000) {
  Replayed out;
  auto parsed = platform::parse_script(text, "recording");
  if (auto* message = std::get_if<std::string>(&parsed)) {
    out.error = *message;
    return out;
  }
  platform::HeadlessBackend::Options options;
  options.stall_polls = stall_polls;
  platform::HeadlessBackend backend(std::get<platform::Script>(std::move(parsed)),
                                    options);
  Watch watch(backend);
  try {
    RunDesktop(watch);
  } catch (const platform::ScriptAborted&) {
    out.error = backend.error();
  }
  out.final_screen.assign(
      platform::gfx().pixels(),
      platform::gfx().pixels() + platform::kScreenRows * platform::kScreenColumns);
  platform::install(nullptr);
  out.changes = watch.changes_;
  out.input = watch.input_;
  out.console = backend.console();
  return out;
}

// The shot lines after the recording's last other line that takes a poll.
size_t ClosingShots(const std::string& script) {
  size_t shots = 0;
  size_t end = script.size();
  while (end > 0) {
    const size_t start = script.rfind('\n', end - 2 < end ? end - 2 : 0);
    const size_t first = start == std::string::npos ? 0 : start + 1;
    const std::string line = script.substr(first, end - first);
    end = first;
    if (line.rfind("shot ", 0) == 0) {
      ++shots;
    } else if (line.rfind("at ", 0) != 0 && line.rfind("#", 0) != 0) {
      break;
    }
    if (first == 0) break;
  }
  return shots;
}

void ExpectSameSession(const Live& live, const Replayed& replay) {
  ASSERT_EQ(replay.error, "");
  EXPECT_EQ(replay.changes, live.changes) << "screens differ";
  // The replay's last poll is the one at which it ends, unanswered as the
  // live session's last one was. The shot lines that close a recording
  // take that poll and the next ones, handing the program nothing new.
  std::vector<std::string> input = replay.input;
  ASSERT_EQ(input.size(), live.input.size() + ClosingShots(live.script));
  input.resize(live.input.size());
  for (size_t i = 0; i < live.input.size(); ++i) {
    ASSERT_EQ(input[i], live.input[i]) << "at poll " << i;
  }
  EXPECT_TRUE(replay.final_screen == live.final_screen);
}

// Random sessions: moves, clicks and drags on windows and icons, key bytes
// of every kind, clock settings and ticks, idle stretches; the Exit icon
// may end them early.
TEST(Recorder, RandomSessionsReplayExactly) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSource source(seed);
    StepDecoder decoder(source, 2500);
    const Live live = RecordDriven(std::ref(decoder), Untimed(), true);
    ExpectSameSession(live, Replay(live.script));
  }
}

// Everything at once at one poll: a button change, keys (one of them
// extended) and a new second. The program gets them over several polls,
// and so does the replay.
TEST(Recorder, InputArrivingTogetherIsSpreadOverPolls) {
  int step = 0;
  auto feed = [&step](DrivenBackend& b) {
    ++step;
    if (step == 3) {
      b.set_device_up(200, 25, platform::kDeviceButtonLeft);  // Calculator icon
      b.push_key_bytes({'1', '+', 0, 0x48, '2', '='});
      platform::TimeOfDay t = b.time();
      t.second = 30;
      b.set_time(t, {2031, 5, 6});
    } else if (step == 4) {
      b.set_device_up(200, 25, 0);
    }
    return step < 400;
  };
  const Live live = RecordDriven(feed);
  EXPECT_NE(live.script.find("key 1 + byte:0 byte:72 2 =\n"), std::string::npos)
      << live.script;
  EXPECT_NE(live.script.find("clock 12:00:30 2031-05-06\n"), std::string::npos);
  ExpectSameSession(live, Replay(live.script));
}

// The status screen opened by a right click on its icon at the second
// step; at key_step the pointer moves off it and key is typed, and the
// input ends at last_step.
DrivenBackend::Feed StatusScreenThenKey(int key_step, uint8_t key, int last_step) {
  return [step = 0, key_step, key, last_step](DrivenBackend& b) mutable {
    ++step;
    if (step == 2) b.set_device_up(620, 25, platform::kDeviceButtonRight);
    if (step == 3) b.set_device_up(620, 25, 0);
    if (step == key_step) {
      b.set_device_up(300, 300, 0);
      b.push_key_bytes({key});
    }
    return step < last_step;
  };
}

// The status screen reads only the keyboard: a pointer change queued
// behind it must not hold back the key that dismisses it.
TEST(Recorder, StatusScreenGetsItsKeyWhilePointerWaits) {
  const Live live = RecordDriven(StatusScreenThenKey(20, ' ', 60));
  EXPECT_FALSE(live.quit);
  ExpectSameSession(live, Replay(live.script));
}

// A status screen left open longer than the replay's stall limit: the
// recording holds it with `run` lines, which are no stall.
TEST(Recorder, LongStatusScreenIsNoStall) {
  const Live live = RecordDriven(StatusScreenThenKey(5000, 'x', 5100));
  const Replayed replay = Replay(live.script, 1000);
  ASSERT_EQ(replay.error, "");
  EXPECT_EQ(replay.changes, live.changes);
  // A script that does wait for a pointer read there still stalls.
  const Replayed stalled =
      Replay("pointer 620 25 right\npointer 620 25\npointer 300 300\n", 1000);
  EXPECT_EQ(stalled.error,
            "recording:2: stalled: the program is waiting for a key at this line");
}

TEST(Recorder, FileFormat) {
  int step = 0;
  auto feed = [&step](DrivenBackend& b) {
    ++step;
    if (step == 2) b.set_device_up(100, 200, platform::kDeviceButtonLeft |
                                                 platform::kDeviceButtonRight);
    if (step == 3) b.push_key_bytes({'#', 0, 0x3B});
    return step < 5000;
  };
  const Live live = RecordDriven(feed);
  const std::string& s = live.script;
  EXPECT_EQ(s.rfind("# recorded by recorder_test\n", 0), 0u) << s;
  EXPECT_NE(s.find("pointer 100 200 left+right\n"), std::string::npos) << s;
  // '#' would start a comment; F1 stays whole on one line.
  EXPECT_NE(s.find("key byte:35 byte:0 byte:59\n"), std::string::npos) << s;
  // Thousands of idle polls after the last change: one run line.
  size_t runs = 0;
  for (size_t at = s.find("run "); at != std::string::npos;
       at = s.find("run ", at + 1)) {
    ++runs;
  }
  EXPECT_LE(runs, 8u) << s;
  EXPECT_EQ(s.find("at "), std::string::npos);
  ExpectSameSession(live, Replay(s));
}

// A left press on the Exit icon ends the program: the file marks the line
// of that press, which a resumed session goes on from before.
TEST(Recorder, ExitPressIsMarked) {
  int step = 0;
  auto feed = [&step](DrivenBackend& b) {
    ++step;
    if (step == 5) b.set_device_up(620, 25, platform::kDeviceButtonLeft);
    return step < 100;
  };
  const Live live = RecordDriven(feed);
  ASSERT_TRUE(live.quit);
  const std::string& s = live.script;
  const size_t mark = s.find(platform::Recorder::kExitMark);
  ASSERT_NE(mark, std::string::npos) << s;
  const int line = std::stoi(s.substr(mark + platform::Recorder::kExitMark.size()));
  int number = 1;
  size_t start = 0;
  while (number < line) {
    start = s.find('\n', start) + 1;
    ++number;
  }
  EXPECT_EQ(s.substr(start, s.find('\n', start) - start), "pointer 620 25 left")
      << s;
  const Replayed replay = Replay(s);
  ExpectSameSession(live, replay);
  EXPECT_NE(replay.console.find("bye-bye"), std::string::npos);
}

// Screenshots the user takes are in the recording as shot lines at the
// polls they were taken, and its end as `shot final`: the replay gives the
// pictures the user saw.
TEST(Recorder, ScreenshotsAndTheEndAreShots) {
  using Pixels = std::vector<uint8_t>;
  const auto screen = [] {
    const uint8_t* p = platform::gfx().pixels();
    return Pixels(p, p + platform::kScreenRows * platform::kScreenColumns);
  };
  std::vector<Pixels> taken;
  int step = 0;
  auto feed = [&](DrivenBackend& b) {
    ++step;
    if (step == 3) b.set_device_up(580, 25, platform::kDeviceButtonLeft);  // Calculator
    if (step == 4) b.set_device_up(580, 25, 0);
    if (step == 30 || step == 60) {
      platform::note_screenshot_taken();
      taken.push_back(screen());
    }
    if (step == 31) b.push_key_bytes({'4', '2'});
    if (step == 59) b.set_device_up(300, 300, platform::kDeviceButtonLeft);
    return step < 100;
  };
  const Live live = RecordDriven(feed);
  ASSERT_EQ(taken.size(), 2u);
  ASSERT_NE(taken[0], taken[1]);
  EXPECT_NE(live.script.find("\nshot screenshot-1\n"), std::string::npos) << live.script;
  EXPECT_NE(live.script.find("\nshot screenshot-2\n"), std::string::npos) << live.script;
  EXPECT_TRUE(live.script.ends_with("\nshot final\n")) << live.script;
  ExpectSameSession(live, Replay(live.script));

  auto parsed = platform::parse_script(live.script, "recording");
  ASSERT_TRUE(std::holds_alternative<platform::Script>(parsed));
  platform::HeadlessBackend replay(std::get<platform::Script>(std::move(parsed)), {});
  try {
    RunDesktop(replay);
  } catch (const platform::ScriptAborted&) {
  }
  platform::install(nullptr);
  const auto shot = [&replay](const std::string& name) -> Pixels {
    for (const platform::Shot& s : replay.shots()) {
      if (s.name == name) return s.pixels;
    }
    return {};
  };
  EXPECT_TRUE(shot("screenshot-1") == taken[0]);
  EXPECT_TRUE(shot("screenshot-2") == taken[1]);
  EXPECT_TRUE(shot("final") == live.final_screen);
}

// Cut after any line (a killed session), the recording replays without
// error, and up to its end the screens are the live session's.
TEST(Recorder, CutRecordingsReplay) {
  RandomSource source(5);
  StepDecoder decoder(source, 800);
  const Live live = RecordDriven(std::ref(decoder));
  std::vector<size_t> ends;
  for (size_t at = live.script.find('\n'); at != std::string::npos;
       at = live.script.find('\n', at + 1)) {
    ends.push_back(at + 1);
  }
  ASSERT_GT(ends.size(), 20u);
  for (size_t k : {size_t{1}, ends.size() / 3, ends.size() / 2, ends.size() - 2}) {
    const Replayed replay = Replay(live.script.substr(0, ends[k]));
    ASSERT_EQ(replay.error, "") << "cut after line " << k + 1;
    ASSERT_LE(replay.changes.size(), live.changes.size());
    for (size_t i = 0; i + 1 < replay.changes.size(); ++i) {
      EXPECT_EQ(replay.changes[i], live.changes[i]);
    }
  }
}

// With timing on, `at` lines say when in the session the host answered a
// poll, on a clock the test controls, and never more often than every 10 ms.
TEST(Recorder, TimesAreWrittenBeforeTheirLines) {
  int64_t now = 0;
  int step = 0;
  auto feed = [&step, &now](DrivenBackend& b) {
    ++step;
    now += 3;
    b.set_device_up(100 + step, 300, 0);
    return step < 20;
  };
  platform::Recorder::Options options = Untimed();
  options.timing = true;
  options.time_offset_ms = 5000;
  options.now_ms = [&now] { return now; };
  const Live live = RecordDriven(feed, options);
  EXPECT_NE(live.script.find("at 5003\npointer 101 300\n"), std::string::npos)
      << live.script;
  EXPECT_NE(live.script.find("at 5015\npointer 105 300\n"), std::string::npos)
      << live.script;
}

// A file that cannot be written ends the session at the next poll.
TEST(Recorder, WriteFailureEndsTheSession) {
  DrivenBackend driven([](DrivenBackend& b) {
    b.set_device_up(10, 10, 0);
    return true;
  });
  StringSink sink;
  platform::Recorder recorder(driven, sink, Untimed());
  sink.fail_ = true;
  RunDesktop(recorder);
  platform::install(nullptr);
  EXPECT_TRUE(recorder.failed());
  EXPECT_EQ(recorder.error(), "disk full");
}

// Resumed: the recording is replayed without the host, then the session
// goes on live from the state it left, recording on into the same text.
struct Resumed {
  Live live;  // the whole run, the replayed part included
  uint64_t live_from_poll = 0;
  bool went_live = false;
};

Resumed ResumeDriven(const std::string& recording, DrivenBackend::Feed feed,
                     bool keep_running) {
  DrivenBackend::Checks checks;
  checks.flat_allocations = false;
  DrivenBackend driven(std::move(feed), checks);
  NoExit no_exit(driven);
  Backend& host = keep_running ? static_cast<Backend&>(no_exit) : driven;
  platform::ScriptReader reader(recording, "recording");
  platform::ScriptStepper lines(reader);
  StringSink sink;
  sink.text_ = recording;
  std::optional<platform::Recorder> recorder;
  Watch* watching = nullptr;
  Resumed out;
  platform::SessionPlayer::Options options;
  options.mode = platform::SessionPlayer::Mode::kResume;
  options.go_live = [&](const platform::SeenInput& seen) -> Backend* {
    platform::Recorder::Options more = Untimed();
    more.header = {"resumed by recorder_test"};
    more.start = seen;
    recorder.emplace(host, sink, std::move(more));
    out.went_live = true;
    out.live_from_poll = watching->input_.size();
    return &*recorder;
  };
  platform::SessionPlayer player(host, lines, options);
  Watch watch(player);
  watching = &watch;
  RunDesktop(watch);
  out.live.quit = TheShell.QuitRequested != 0;
  if (recorder) recorder->finish(out.live.quit);
  EXPECT_EQ(driven.violation(), "");
  out.live.final_screen.assign(
      platform::gfx().pixels(),
      platform::gfx().pixels() + platform::kScreenRows * platform::kScreenColumns);
  platform::install(nullptr);
  out.live.script = sink.text_;
  out.live.changes = watch.changes_;
  out.live.input = watch.input_;
  return out;
}

// The screen in effect at poll p: the last change noted at or before it.
uint64_t ScreenAt(const std::vector<ScreenChange>& changes, uint64_t p) {
  uint64_t hash = 0;
  for (const ScreenChange& c : changes) {
    if (c.poll > p) break;
    hash = c.hash;
  }
  return hash;
}

TEST(Resume, GoesOnFromTheRecordedDesktop) {
  for (uint64_t seed : {4u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSource first_source(seed);
    StepDecoder first_steps(first_source, 1500);
    const Live first = RecordDriven(std::ref(first_steps), Untimed(), true);
    ASSERT_FALSE(first.quit);

    RandomSource more_source(seed + 1000);
    StepDecoder more_steps(more_source, 1000);
    // Resumed from before its closing shot, as --resume takes it.
    const std::string closing = "shot final\n";
    ASSERT_TRUE(first.script.ends_with(closing));
    const Resumed resumed = ResumeDriven(
        first.script.substr(0, first.script.size() - closing.size()),
        std::ref(more_steps), true);
    ASSERT_TRUE(resumed.went_live);
    // The replayed part is the first session, poll for poll, and the
    // session goes on live at the poll at which the first one ended.
    EXPECT_EQ(resumed.live_from_poll, first.input.size() - 1);
    for (uint64_t i = 0; i < resumed.live_from_poll; ++i) {
      ASSERT_EQ(resumed.live.input[i], first.input[i]) << "at poll " << i;
    }
    EXPECT_EQ(ScreenAt(resumed.live.changes, resumed.live_from_poll),
              first.changes.back().hash);
    // The appended recording replays the whole resumed run.
    EXPECT_NE(resumed.live.script.find("# resumed by recorder_test\n"),
              std::string::npos);
    ExpectSameSession(resumed.live, Replay(resumed.live.script));
  }
}

// A played script hands the program the script's input whatever the host
// gives; the host's own pointer and keys change nothing.
TEST(Play, IgnoresTheHostsInput) {
  RandomSource source(6);
  StepDecoder steps(source, 1000);
  const Live recorded = RecordDriven(std::ref(steps), Untimed(), true);

  RandomSource noise_source(77);
  StepDecoder noise(noise_source, 100000);
  DrivenBackend::Checks checks;
  checks.flat_allocations = false;
  DrivenBackend host(std::ref(noise), checks);
  platform::ScriptReader reader(recorded.script, "recording");
  platform::ScriptStepper lines(reader);
  platform::SessionPlayer::Options options;
  options.mode = platform::SessionPlayer::Mode::kPlay;
  int64_t now = 0;
  int64_t slept = 0;
  options.now_ms = [&now] { return now += 1; };
  options.sleep_ms = [&now, &slept](int64_t ms) {
    now += ms;
    slept += ms;
  };
  platform::SessionPlayer player(host, lines, options);
  Watch watch(player);
  RunDesktop(watch);
  platform::install(nullptr);
  EXPECT_EQ(player.error(), "");
  EXPECT_EQ(watch.changes_, recorded.changes);
  std::vector<std::string> input = watch.input_;
  ASSERT_EQ(input.size(), recorded.input.size() + ClosingShots(recorded.script));
  input.resize(recorded.input.size());
  EXPECT_EQ(input, recorded.input);
  // Untimed: a line every 20 ms.
  EXPECT_GT(slept, 0);
}

// Recorded with times, the recording replays as exactly (an `at` line
// takes no poll), and played it holds each line until its time.
TEST(Play, KeepsTheRecordedTimes) {
  RandomSource source(8);
  StepDecoder steps(source, 600);
  platform::Recorder::Options timed = Untimed();
  timed.timing = true;
  int64_t clock = 0;
  timed.now_ms = [&clock] { return clock += 3; };
  const Live recorded = RecordDriven(std::ref(steps), std::move(timed), true);
  ASSERT_NE(recorded.script.find("\nat "), std::string::npos);
  ExpectSameSession(recorded, Replay(recorded.script));

  DrivenBackend host([](DrivenBackend&) { return true; });
  platform::ScriptReader reader(recorded.script, "recording");
  platform::ScriptStepper lines(reader);
  platform::SessionPlayer::Options options;
  options.mode = platform::SessionPlayer::Mode::kPlay;
  options.timed = true;
  int64_t now = 0;
  options.now_ms = [&now] { return now; };
  options.sleep_ms = [&now](int64_t ms) { now += ms; };
  platform::SessionPlayer player(host, lines, options);
  Watch watch(player);
  RunDesktop(watch);
  platform::install(nullptr);
  EXPECT_EQ(watch.changes_, recorded.changes);
  // The play took as long as the recording said, to the last `at`.
  const size_t last_at = recorded.script.rfind("\nat ");
  const int64_t last = std::stoll(recorded.script.substr(last_at + 4));
  EXPECT_GE(now, last);
  EXPECT_LE(now, last + 2);
}

TEST(Resume, PointOfARecording) {
  const std::string dir = VELTRIN_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::string text;
    uint64_t bytes, lines, last_at;
    bool before_exit;
  };
  const std::string head = "# rec\nat 5\npointer 1 2\nat 17\n";
  const Case cases[] = {
      {"complete", head + "run 4\n", head.size() + 6, 5, 17, false},
      {"killed mid-line", head + "run 4\npoin", head.size() + 6, 5, 17, false},
      {"ended by Exit", head + "pointer 620 25 left\nrun 1\n# exit pressed at line 4\n",
       head.size() - 6, 3, 5, true},
      {"Exit mark then blank", head + "run 1\n# exit pressed at line 5\n\n",
       head.size(), 4, 17, true},
      {"mark out of range", head + "# exit pressed at line 99\n", head.size() + 26, 5, 17, false},
      {"closed by the host", head + "run 4\nat 30\nshot final\n", head.size() + 12, 6, 30,
       false},
      {"a shot of another name", head + "shot finally\n", head.size() + 13, 5, 17, false},
      {"times written with blanks and a note", head + "at\t  40   # by hand\nrun 1\n",
       head.size() + 26, 6, 40, false},
      {"empty", "", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/resume-point.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fclose(f);
    platform::ResumePoint point;
    std::string error;
    ASSERT_TRUE(platform::find_resume_point(path, &point, &error)) << error;
    EXPECT_EQ(point.bytes, c.bytes) << c.name;
    EXPECT_EQ(point.lines, c.lines) << c.name;
    EXPECT_EQ(point.last_at_ms, c.last_at) << c.name;
    EXPECT_EQ(point.before_exit, c.before_exit) << c.name;
    // The same from a recording the host holds, handed over in pieces.
    const platform::ResumePoint held = platform::find_resume_point(
        [&c](uint64_t offset, char* out, size_t size) {
          if (offset >= c.text.size()) return size_t{0};
          return c.text.copy(out, std::min<size_t>(size, 3), offset);
        });
    EXPECT_EQ(held.bytes, c.bytes) << c.name;
    EXPECT_EQ(held.lines, c.lines) << c.name;
    EXPECT_EQ(held.last_at_ms, c.last_at) << c.name;
    EXPECT_EQ(held.before_exit, c.before_exit) << c.name;
  }
  platform::ResumePoint point;
  std::string error;
  EXPECT_FALSE(platform::find_resume_point(dir + "/no-such-file", &point, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

std::string ReadAll(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  std::fclose(f);
  return text;
}

void WriteAll(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// --resume through the session file: what is cut from the file, and that
// the live part is appended after what was replayed.
TEST(SessionFile, ResumeCutsWhatIsNotResumedAndAppends) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string kept = "# rec\npointer 580 25\nrun 5\npointer 580 25 left\nrun 5\n";
  struct Case {
    const char* name;
    std::string tail;
  };
  const Case cases[] = {
      {"killed mid-line", "pointer 58"},
      {"ended by Exit", "at 900\npointer 620 25 left\nrun 1\n# exit pressed at line 6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/resume.vlt";
    WriteAll(path, kept + c.tail);
    platform::CommandLine line;
    line.session = platform::SessionFileUse::kResume;
    line.session_file = path;
    int steps = 0;
    DrivenBackend host([&steps](DrivenBackend& b) {
      b.set_device_up(100, 100, 0);
      return ++steps < 20;
    });
    platform::SessionFile session;
    ASSERT_FALSE(session.prepare(line, host).has_value());
    EXPECT_EQ(ReadAll(path), kept);  // cut before anything runs
    RunDesktop(session.backend());
    EXPECT_EQ(session.finish(TheShell.QuitRequested != 0), 0);
    platform::install(nullptr);
    const std::string after = ReadAll(path);
    ASSERT_EQ(after.substr(0, kept.size()), kept);
    EXPECT_NE(after.find("--resume, went on", kept.size()), std::string::npos);
    EXPECT_NE(after.find("pointer 100 100", kept.size()), std::string::npos);
  }
}

// The text of line `number` (from 1) of `text`.
std::string LineOf(const std::string& text, int number) {
  size_t start = 0;
  for (int n = 1; n < number && start != std::string::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || start >= text.size()) return "";
  return text.substr(start, text.find('\n', start) - start);
}

// A day's session ended by the Exit icon, then resumed and ended so again,
// twice: each Exit mark names the line of its own press, and each resume
// goes on live from before it.
TEST(SessionFile, EachResumeMarksItsExitPressAndGoesOnLive) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/days.vlt";
  std::filesystem::remove(path);
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    platform::CommandLine line;
    line.session = day == 0 ? platform::SessionFileUse::kRecord
                            : platform::SessionFileUse::kResume;
    line.session_file = path;
    int steps = 0;
    DrivenBackend host([&steps, day](DrivenBackend& b) {
      ++steps;
      if (steps == 3) b.set_device_up(100 + 10 * day, 100, 0);
      if (steps == 6) b.set_device_up(620, 25, platform::kDeviceButtonLeft);
      return steps < 100;
    });
    platform::SessionFile session;
    ASSERT_FALSE(session.prepare(line, host).has_value());
    RunDesktop(session.backend());
    const bool quit = TheShell.QuitRequested != 0;
    EXPECT_EQ(session.finish(quit), 0);
    platform::install(nullptr);
    EXPECT_TRUE(quit);
    // Live: the host was polled up to the press (a resume that replayed an
    // old press would end before asking it anything).
    EXPECT_GE(steps, 6);

    const std::string text = ReadAll(path);
    size_t marks = 0;
    for (size_t at = text.find(platform::Recorder::kExitMark); at != std::string::npos;
         at = text.find(platform::Recorder::kExitMark, at + 1)) {
      ++marks;
      const int number = std::stoi(text.substr(at + platform::Recorder::kExitMark.size()));
      EXPECT_EQ(LineOf(text, number), "pointer 620 25 left") << "mark at line " << number;
    }
    EXPECT_EQ(marks, 1u) << text;  // each resume cuts the press it goes on from
    size_t resumes = 0;
    for (size_t at = text.find("--resume, went on"); at != std::string::npos;
         at = text.find("--resume, went on", at + 1)) {
      ++resumes;
    }
    EXPECT_EQ(resumes, static_cast<size_t>(day));
  }
}

// A clock that moves only when the player sleeps (or by a fixed step a
// reading), so every wait the pace asks for is counted.
struct FakeClock {
  int64_t now = 0;
  int64_t step = 0;
  int64_t slept = 0;
  void use(platform::SessionFile& session) {
    session.use_clock([this] { return now += step; },
                      [this](int64_t ms) {
                        now += ms;
                        slept += ms;
                      });
  }
};

// --play at the recorded speed: a script with times waits until its last
// `at`, however early that is; one without plays a line every 20 ms.
TEST(SessionFile, PlayWaitsAsTheScriptsTimesSay) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  std::string moves;
  for (int i = 0; i < 10; ++i) moves += "pointer " + std::to_string(100 + i) + " 100\n";
  struct Case {
    const char* name;
    std::string script;
    int64_t least, most;  // milliseconds slept in all
  };
  const int64_t untimed = 10 * platform::SessionPlayer::kUntimedLineMs;
  const Case cases[] = {
      {"without at lines", moves, untimed - 20, untimed + 20},
      {"last at 1 ms", "at 1\n" + moves, 1, 1},
      {"last at 300 ms", "at 300\n" + moves, 300, 300},
      {"at 0, then at 1 ms", "at 0\n" + moves + "at 1\nrun 1\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/play.vlt";
    WriteAll(path, c.script);
    platform::CommandLine line;
    line.session = platform::SessionFileUse::kPlay;
    line.session_file = path;
    DrivenBackend host([](DrivenBackend&) { return true; });
    platform::SessionFile session;
    FakeClock clock;
    clock.use(session);
    ASSERT_FALSE(session.prepare(line, host).has_value());
    RunDesktop(session.backend());
    session.finish(TheShell.QuitRequested != 0);
    platform::install(nullptr);
    EXPECT_GE(clock.slept, c.least);
    EXPECT_LE(clock.slept, c.most);
  }
}

// A long resume shows where it is on one line: the line, the file's total
// and the share done.
TEST(SessionFile, ResumeProgressShowsTheLineOfTheTotal) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/long.vlt";
  std::string text = "# rec\n";
  for (int i = 0; i < 300; ++i) {
    text += "pointer " + std::to_string(100 + i) + " 100\nrun 50\n";
  }
  WriteAll(path, text);
  const int64_t total = 601;
  platform::CommandLine line;
  line.session = platform::SessionFileUse::kResume;
  line.session_file = path;
  DrivenBackend host([](DrivenBackend&) { return false; });
  platform::SessionFile session;
  FakeClock clock;
  clock.step = 20;  // a second passes in 50 readings
  clock.use(session);
  ASSERT_FALSE(session.prepare(line, host).has_value());
  ::testing::internal::CaptureStderr();
  RunDesktop(session.backend());
  session.finish(TheShell.QuitRequested != 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  platform::install(nullptr);

  const std::string lead = "\rveltrin: resuming " + path + ": line ";
  int64_t shown = 0, last = 0;
  for (size_t at = said.find(lead); at != std::string::npos; at = said.find(lead, at + 1)) {
    long long line_at = 0, of = 0, share = 0;
    char end = 0;
    ASSERT_EQ(std::sscanf(said.c_str() + at + lead.size(), "%lld of %lld (%lld%%%c", &line_at,
                          &of, &share, &end),
              4)
        << said.substr(at);
    EXPECT_EQ(end, ')');
    EXPECT_GT(line_at, last);
    EXPECT_EQ(of, total);
    EXPECT_EQ(share, line_at * 100 / total);
    last = line_at;
    ++shown;
  }
  EXPECT_GE(shown, 2) << said;
  EXPECT_EQ(said.substr(said.empty() ? 0 : said.size() - 1), "\n") << said;
}

TEST(SessionFile, RefusesBeforeAnythingStarts) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string bad = dir + "/bad.vlt";
  WriteAll(bad, "pointer 1 1\nat 5\nat 4\n");
  DrivenBackend host([](DrivenBackend&) { return false; });
  for (platform::SessionFileUse use :
       {platform::SessionFileUse::kPlay, platform::SessionFileUse::kResume,
        platform::SessionFileUse::kRecord}) {
    platform::CommandLine line;
    line.session = use;
    line.session_file = bad;
    platform::SessionFile session;
    EXPECT_EQ(session.prepare(line, host), 2);
    EXPECT_EQ(ReadAll(bad), "pointer 1 1\nat 5\nat 4\n");  // left as it was
  }
}

// One recording, one writer: a second veltrin is refused whichever way it
// comes, and the recording stays a script that replays whole.
TEST(SessionFile, SecondWriterIsRefused) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/locked.vscript";
  std::filesystem::remove(path);
  const auto line_for = [&path](platform::SessionFileUse use) {
    platform::CommandLine line;
    line.session = use;
    line.session_file = path;
    return line;
  };
  int steps = 0;
  DrivenBackend host([&steps](DrivenBackend& b) {
    b.set_device_up(100 + steps, 100, 0);
    return ++steps < 20;
  });
  platform::SessionFile first;
  ASSERT_FALSE(first.prepare(line_for(platform::SessionFileUse::kRecord), host).has_value());
  for (platform::SessionFileUse use :
       {platform::SessionFileUse::kRecord, platform::SessionFileUse::kResume}) {
    DrivenBackend other([](DrivenBackend&) { return false; });
    platform::SessionFile second;
    testing::internal::CaptureStderr();
    EXPECT_EQ(second.prepare(line_for(use), other), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "veltrin: another veltrin is recording " + path + "\n");
  }
  RunDesktop(first.backend());
  EXPECT_EQ(first.finish(TheShell.QuitRequested != 0), 0);
  platform::install(nullptr);
  EXPECT_EQ(platform::check_script_file(path).error, "");
  EXPECT_NE(ReadAll(path).find("pointer 118 100"), std::string::npos);
}

#ifndef _WIN32
// The system drops the lock of a recorder killed outright: the recording
// goes on with --resume at once.
TEST(SessionFile, KilledRecorderLeavesNoLock) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/killed.vscript";
  std::filesystem::remove(path);
  platform::CommandLine line;
  line.session = platform::SessionFileUse::kRecord;
  line.session_file = path;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DrivenBackend host([](DrivenBackend&) { return false; });
    platform::SessionFile session;
    if (session.prepare(line, host).has_value()) _exit(1);
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(std::filesystem::exists(path));
  line.session = platform::SessionFileUse::kResume;
  DrivenBackend host([](DrivenBackend&) { return false; });
  platform::SessionFile session;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(session.prepare(line, host).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
#endif

// A start that fails (no display, no mouse) leaves no recording behind, so
// trying again is not refused.
TEST(SessionFile, FailedStartLeavesNoRecording) {
  const std::string dir = std::string(VELTRIN_TEST_OUTPUT_DIR) + "/session-file";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/failed.vscript";
  for (const bool no_display : {true, false}) {
    SCOPED_TRACE(no_display ? "no display" : "no mouse");
    std::filesystem::remove(path);
    platform::CommandLine line;
    line.session = platform::SessionFileUse::kRecord;
    line.session_file = path;
    platform::HeadlessBackend::Options options;
    options.no_display = no_display;
    options.no_mouse = !no_display;
    platform::HeadlessBackend host(platform::Script{}, options);
    platform::SessionFile session;
    ASSERT_FALSE(session.prepare(line, host).has_value());
    RunDesktop(session.backend());
    EXPECT_EQ(session.finish(TheShell.QuitRequested != 0), 0);
    platform::install(nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace
