// The headless backend: an in-memory screen whose input comes from a parsed
// replay script (or, in unit tests, from direct calls), with the console
// captured in memory and shots kept as pixels or written as PNG files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/script.h"
#include "platform/raster.h"

namespace platform {

struct Shot {
  std::string name;
  std::vector<uint8_t> pixels;  // kScreenRows x kScreenColumns, top row first
  Rgb palette[kPaletteSize];
};

class HeadlessBackend : public Backend {
 public:
  struct Options {
    bool no_mouse = false;
    bool no_display = false;
    // Where `shot` lines write NAME.png; empty keeps shots in memory only.
    std::string shot_dir;
    // Input polls without a pointer read after which the script stalls.
    uint64_t stall_polls = kScriptStallPolls;
    // Keep each shot's pixels in shots(); off, a long script with many
    // shots written to shot_dir runs in bounded memory.
    bool keep_shots = true;
    // Where the session's time comes from (time_ms()): the script's `at`
    // lines, or else one millisecond an input poll.
    bool times_from_at = false;
  };

  HeadlessBackend();  // no script: input only through the calls below
  HeadlessBackend(Script script, Options options);
  // Lines streamed from a source, for example a ScriptReader over a file.
  HeadlessBackend(std::unique_ptr<ScriptSource> source, Options options);

  // Backend
  bool open_display() override;
  void close_display() override;
  void wait_retrace() override;
  bool mouse_present() override;
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  size_t key_bytes_buffered() override { return keys_.size(); }
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;
  bool end_requested() override;

  // Direct input for unit tests. The pointer is given in y-up screen
  // coordinates (clamped to the screen) with the device's button bits
  // (kDeviceButton*), not PointerState's.
  void set_pointer(int x, int y_up, uint16_t device_buttons);
  void push_key_bytes(const std::vector<uint8_t>& bytes);
  void set_clock(TimeOfDay time, CalendarDate date);
  // Makes the next input poll see an end request (as when a script runs out).
  void request_end();

  const std::string& console() const { return console_; }
  const std::vector<Shot>& shots() const { return shots_; }
  // Called at the start of every scripted input poll, before its line is
  // carried out, when the screen shows what the lines before it made.
  void watch_polls(std::function<void()> watcher) {
    watcher_ = std::move(watcher);
  }
  // The session's time now, in milliseconds since the start.
  uint64_t time_ms() const;
  // The pointer as the device has it now.
  MouseReading mouse() const { return mouse_; }
  // The script's stepper, null without a script.
  ScriptStepper* stepper() { return stepper_.get(); }
  // Set when the run must stop with an error of the tool's own: a stalled
  // script ("SCRIPT:LINE: stalled: ...", status 3), an unwritable shot (1)
  // or a script that went bad while it ran (2).
  const std::string& error() const { return error_; }
  int error_status() const { return error_status_; }

 private:
  // Counts an input poll and carries out the script line due at it.
  void poll(bool pointer_read);
  void take_shot(const std::string& name);
  // Records the error and stops the run by throwing ScriptAborted.
  [[noreturn]] void fail(std::string message, int status);

  std::unique_ptr<ScriptSource> source_;
  std::unique_ptr<ScriptStepper> stepper_;  // null: polls only answer
  Options options_;
  ScriptStallWatch stall_;
  uint64_t polls_ = 0;
  std::function<void()> watcher_;
  MouseReading mouse_ = kMouseAtReset;
  KeyQueue keys_{KeyQueue::kUnlimited};
  TimeOfDay time_{12, 0, 0, 0};
  CalendarDate date_{2000, 1, 1};
  bool end_ = false;
  bool display_open_ = false;
  std::string console_;
  std::vector<Shot> shots_;
  std::string error_;
  int error_status_ = 0;
};

// Thrown from an input poll when the run must stop with error() set.
struct ScriptAborted {};

}  // namespace platform
