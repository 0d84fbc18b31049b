// Whole-desktop operations on the headless backend: repainting every
// window, the status screen, an idle main-loop pass and a replay script
// from start to end, replayed and resumed. Each runs inside the real
// program, started the way the program starts, with its four windows
// opened by clicks on the icons.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/platform.h"
#include "shell/desktop.h"
#include "shell/exit_task.h"
#include "hosts/headless/replay.h"
#include "hosts/kit/script.h"
#include "hosts/kit/session_player.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

// A pointer state the desktop reads: y-up position, device button bits.
struct Step {
  int16_t x;
  int16_t y;
  uint16_t buttons;
};

// Icon cells of the bar (40 wide, from the right end) and a row inside it.
constexpr int16_t kBarY = 25;
constexpr int16_t kCalculatorX = 580;
constexpr int16_t kClockX = 540;
constexpr int16_t kDiaryX = 500;
constexpr int16_t kNotepadX = 460;

std::vector<Step> OpenFourWindows() {
  std::vector<Step> steps;
  for (int16_t x : {kCalculatorX, kClockX, kDiaryX, kNotepadX}) {
    steps.push_back({x, kBarY, platform::kDeviceButtonLeft});
    steps.push_back({x, kBarY, 0});
  }
  // Rest the pointer on the bare desktop, clear of every window.
  steps.push_back({4, 300, 0});
  return steps;
}

// The real desktop, fed the steps one per pointer read; at the first read
// after the last step it runs the body once (the timed loop) and then ends
// the program the way a host does.
class LiveDesktop : public platform::HeadlessBackend {
 public:
  LiveDesktop(std::vector<Step> steps, std::function<void()> body)
      : steps_(std::move(steps)), body_(std::move(body)) {}

  platform::MouseReading read_mouse() override {
    if (!in_body_) {
      if (next_ < steps_.size()) {
        const Step& s = steps_[next_++];
        set_pointer(s.x, s.y, s.buttons);
      } else {
        in_body_ = true;
        body_();
        in_body_ = false;
        request_end();
      }
    }
    return HeadlessBackend::read_mouse();
  }

  bool key_waiting() override {
    if (key_poll_) key_poll_();
    return answer_keys_ || HeadlessBackend::key_waiting();
  }

  // While set, every key poll says a key is waiting, and calls the hook.
  void answer_keys(bool yes, std::function<void()> hook = nullptr) {
    answer_keys_ = yes;
    key_poll_ = std::move(hook);
  }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::function<void()> body_;
  bool in_body_ = false;
  bool answer_keys_ = false;
  std::function<void()> key_poll_;
};

int OpenWindows() {
  int open = 0;
  for (const WindowSlot& slot : TheWindowStack.stack) {
    if (slot.window != nullptr) ++open;
  }
  return open;
}

// Runs the desktop with its four windows open around body; body runs the
// benchmark's loop. Reports an error when the windows did not open.
void WithFourWindows(benchmark::State& state,
                     const std::function<void(LiveDesktop&)>& body) {
  LiveDesktop* self = nullptr;
  bool ran = false;
  LiveDesktop desktop(OpenFourWindows(), [&] {
    ran = true;
    if (OpenWindows() != 4) {
      state.SkipWithError("the four windows did not open");
      return;
    }
    body(*self);
  });
  self = &desktop;
  RunDesktop(desktop);
  if (!ran) state.SkipWithError("the desktop ended before its body ran");
  ResetDesktopState();
  platform::install(nullptr);
}

void BM_WindowRedrawAll(benchmark::State& state) {
  WithFourWindows(state, [&](LiveDesktop&) {
    for (auto _ : state) {
      WindowRedrawAll();
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_WindowRedrawAll);

// From the call to the status screen's first poll for a key: the screen
// painted and the task table and window stack listed.
void BM_ShowStatusScreenToKeyWait(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  WithFourWindows(state, [&](LiveDesktop& desktop) {
    Clock::time_point waited{};
    bool first_poll = true;
    desktop.answer_keys(true, [&] {
      if (first_poll) waited = Clock::now();
      first_poll = false;
    });
    for (auto _ : state) {
      first_poll = true;
      const Clock::time_point start = Clock::now();
      ShowStatusScreen();
      state.SetIterationTime(
          std::chrono::duration<double>(waited - start).count());
    }
    desktop.answer_keys(false);
  });
}
BENCHMARK(BM_ShowStatusScreenToKeyWait)->UseManualTime();

// The whole status screen with its key already waiting: painted, listed,
// then the desktop and every window painted back.
void BM_ShowStatusScreenAndBack(benchmark::State& state) {
  WithFourWindows(state, [&](LiveDesktop& desktop) {
    desktop.answer_keys(true);
    for (auto _ : state) {
      ShowStatusScreen();
      benchmark::ClobberMemory();
    }
    desktop.answer_keys(false);
  });
}
BENCHMARK(BM_ShowStatusScreenAndBack);

// A pass with the pointer still, no key and the clock's second unchanged:
// the cost of the loop itself, idle events included.
void BM_MainLoopPassIdle(benchmark::State& state) {
  WithFourWindows(state, [&](LiveDesktop&) {
    for (auto _ : state) {
      MainLoopPass();
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_MainLoopPassIdle);

// A replay script of 10,000 lines: the four windows opened, the Calculator
// given the keyboard, then rounds of pointer moves over every window,
// clicks on calculator keys, typed sums, clock seconds and idle runs.
constexpr int kReplayLines = 10000;

std::string ReplayScript() {
  std::vector<std::string> lines = {
      "clock 12:00:00 2000-01-01",
      "pointer 580 25 left", "pointer 580 25",
      "pointer 540 25 left", "pointer 540 25",
      "pointer 500 25 left", "pointer 500 25",
      "pointer 460 25 left", "pointer 460 25",
  };
  // The Calculator's icon again brings it to the front; a click on its face
  // away from the keys gives it the keyboard. Its key 1 is at (280, 185).
  lines.push_back("pointer 580 25 left");
  lines.push_back("pointer 580 25");
  lines.push_back("pointer 268 141 left");
  lines.push_back("pointer 268 141");
  const char* const round[] = {
      "pointer 100 400", "pointer 200 300", "pointer 320 240",
      "pointer 420 150", "pointer 600 460", "key 1", "text 23+45=",
      "key C", "run 3", "pointer 280 185 left", "pointer 280 185",
      "run 1",
  };
  int second = 0;
  char clock_line[48];
  while (static_cast<int>(lines.size()) < kReplayLines) {
    for (const char* line : round) {
      if (static_cast<int>(lines.size()) == kReplayLines) break;
      lines.emplace_back(line);
    }
    if (static_cast<int>(lines.size()) == kReplayLines) break;
    ++second;
    std::snprintf(clock_line, sizeof clock_line, "clock %02d:%02d:%02d",
                  12 + second / 3600, second / 60 % 60, second % 60);
    lines.emplace_back(clock_line);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Ten minutes of a desktop left with the Clock open, as a day's recording
// mostly is: each second a `clock` line and the input polls the window's
// host makes in an idle second.
constexpr int kIdleSeconds = 600;
constexpr int kIdlePollsPerSecond = 2000;

std::string IdleClockScript() {
  std::string text =
      "clock 12:00:00 2000-01-01\npointer 540 25 left\npointer 540 25\n"
      "pointer 320 300\n";
  char line[48];
  for (int second = 1; second < kIdleSeconds; ++second) {
    std::snprintf(line, sizeof line, "clock 12:%02d:%02d\nrun %d\n", second / 60,
                  second % 60, kIdlePollsPerSecond);
    text += line;
  }
  return text;
}

void ReplayScript(benchmark::State& state, const std::string& script,
                  int64_t lines) {
  ReplayFlags flags;
  for (auto _ : state) {
    ReplayRun run = run_replay_text(script, flags, "", "bench");
    if (run.status != 0 || !run.error.empty()) {
      state.SkipWithError("the replay failed");
      break;
    }
    benchmark::DoNotOptimize(run.console.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetLabel("items = script lines");
}

// The same script resumed as --resume runs a recording: the session player
// hands the program its input unseen, watching for its progress line, and
// the session ends where it would go on live. Its baseline is the replay
// of the script, beside it: the same polls, so about the same time.
void ResumeScript(benchmark::State& state, const std::string& script,
                  int64_t total_lines) {
  int64_t progress_lines = 0;
  for (auto _ : state) {
    platform::HeadlessBackend host;
    platform::ScriptReader reader(script, "bench");
    platform::ScriptStepper lines(reader);
    platform::SessionPlayer::Options options;
    options.mode = platform::SessionPlayer::Mode::kResume;
    options.total_lines = total_lines;
    options.progress = [&progress_lines](std::string_view) { ++progress_lines; };
    platform::SessionPlayer player(host, lines, options);
    const int status = DesktopStatus(RunDesktop(player));
    platform::install(nullptr);
    if (status != kDesktopEnded || !player.error().empty() || !lines.finished()) {
      state.SkipWithError("the resume failed");
      break;
    }
    benchmark::DoNotOptimize(progress_lines);
  }
  state.SetItemsProcessed(state.iterations() * total_lines);
  state.SetLabel("items = script lines; baseline: the replay of the same script");
}

void BM_ReplayScript10000Lines(benchmark::State& state) {
  ReplayScript(state, ReplayScript(), kReplayLines);
}
BENCHMARK(BM_ReplayScript10000Lines)->Unit(benchmark::kMillisecond);

void BM_ResumeScript10000Lines(benchmark::State& state) {
  ResumeScript(state, ReplayScript(), kReplayLines);
}
BENCHMARK(BM_ResumeScript10000Lines)->Unit(benchmark::kMillisecond);

void BM_ReplayIdleClock10Minutes(benchmark::State& state) {
  ReplayScript(state, IdleClockScript(), 2 * kIdleSeconds + 2);
}
BENCHMARK(BM_ReplayIdleClock10Minutes)->Unit(benchmark::kMillisecond);

void BM_ResumeIdleClock10Minutes(benchmark::State& state) {
  ResumeScript(state, IdleClockScript(), 2 * kIdleSeconds + 2);
}
BENCHMARK(BM_ResumeIdleClock10Minutes)->Unit(benchmark::kMillisecond);

}  // namespace
