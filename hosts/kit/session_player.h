// Playing a replay script on a live host: in the window at the recorded
// speed (the host's own input ignored), or as fast as it goes without
// showing anything and then on live from where the script left the
// desktop, recording on. The program is handed the script's input at its
// polls exactly as the replay tool hands it, so it passes through the same
// screens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/forwarding_backend.h"
#include "platform/backend.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/recorder.h"
#include "hosts/kit/script.h"

namespace platform {

class SessionPlayer : public ForwardingBackend {
 public:
  enum class Mode : uint8_t {
    // In the window at the recorded speed; the host's input is taken and
    // dropped; the program ends at the poll after the last line.
    kPlay,
    // No host poll (so nothing is presented) until the last line has run;
    // from the next poll on, everything goes to the live backend.
    kResume,
  };

  // A script without times plays one line every this many milliseconds;
  // its `run` polls pass at full speed.
  static constexpr int64_t kUntimedLineMs = 20;

  struct Options {
    Mode mode = Mode::kPlay;
    // The script gives times (`at` lines); otherwise the fixed pace.
    bool timed = false;
    // Lines in the whole script, for the progress line of a resume.
    int64_t total_lines = 0;
    // Milliseconds on a steady clock, and a sleep; the process's own by
    // default.
    std::function<int64_t()> now_ms;
    std::function<void(int64_t)> sleep_ms;
    // Shown on one line (stderr) while a resume takes more than a moment:
    // each call replaces the last; an empty text ends the line.
    std::function<void(std::string_view)> progress;
    // The same moments for a picture: the share of the script's lines run,
    // in thousandths, given just before each line; -1 when it is gone.
    std::function<void(int)> progress_permille;
    // kResume: the backend the session goes on with, made from what the
    // program has been shown; it lives as long as the player.
    std::function<Backend*(const SeenInput&)> go_live;
  };

  SessionPlayer(Backend& host, ScriptStepper& lines, Options options);

  // Backend
  void wait_retrace() override;
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  size_t key_bytes_buffered() override;
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  bool end_requested() override;

  // Set once the session went on live (kResume).
  Backend* live() const { return live_; }
  // "SCRIPT:LINE: ..." when the run ended for the script's sake.
  const std::string& error() const { return error_; }

 private:
  // Carries out this poll's line; false when the poll goes to the live
  // backend instead.
  bool poll(bool pointer_read);
  void host_poll(bool pointer_read);
  void pace();
  void show_progress();

  Backend& host_;
  ScriptStepper& lines_;
  Options options_;
  Backend* live_ = nullptr;
  bool ended_ = false;
  std::string error_;

  // What the script has given the program.
  MouseReading mouse_;
  KeyQueue keys_{KeyQueue::kUnlimited};  // takes each line's keys at once
  TimeOfDay time_;
  CalendarDate date_;

  // A pointer line left waiting ends the run, as in the replay tool.
  ScriptStallWatch stall_;
  int64_t start_ms_ = 0;
  int64_t next_line_ms_ = 0;    // untimed pace
  int64_t next_host_poll_ms_ = 0;
  uint64_t polls_ = 0;
  int64_t last_progress_ms_ = -1;
  bool progress_shown_ = false;
};

}  // namespace platform
