// Recording a live session as a replay script. The recorder sits between a
// host backend and the program and decides what the program sees: at each
// input poll at most one script line's worth of new input (a pointer state,
// the keys that came, or a new second of the clock), the rest held for the
// next polls. The replay carries out one line per poll too, so it hands the
// program the same input at the same polls and passes through every screen
// the live session showed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/forwarding_backend.h"
#include "hosts/kit/key_queue.h"
#include "platform/backend.h"
#include "platform/raster.h"

namespace platform {

// What the program has been shown: at the start of a replay (its defaults),
// or where a resumed recording left off.
struct SeenInput {
  MouseReading mouse{kScreenColumns / 2, kScreenRows / 2, 0};
  TimeOfDay time{12, 0, 0, 0};
  CalendarDate date{2000, 1, 1};
  std::vector<uint8_t> keys;  // in the keyboard buffer, not yet read
};

// Where the script goes. append() gets whole lines and makes them durable
// before it returns (as far as the host allows); false when it could not.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual bool append(std::string_view text, std::string* error) = 0;
};

// A recording file, opened for appending: a recording grows line by line,
// so a session that is killed leaves every line written before.
class RecordFile : public RecordSink {
 public:
  RecordFile() = default;
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool open(const std::string& path, std::string* error);
  bool append(std::string_view text, std::string* error) override;
  void close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

class Recorder : public ForwardingBackend {
 public:
  struct Options {
    // Comment lines written first (without '#'), e.g. what recorded the
    // file and when.
    std::vector<std::string> header;
    // Line number the next written line gets (the lines already in a file
    // that is appended to, plus one).
    uint64_t first_line = 1;
    SeenInput start;
    // `at MILLISECONDS` lines for playback at the recorded speed.
    bool timing = true;
    int64_t time_offset_ms = 0;  // added to every `at` (a resumed session)
    // Number of the next screenshot's `shot` line (after those on file).
    uint64_t first_shot = 1;
    // Milliseconds on a steady clock; the default is the process's own.
    std::function<int64_t()> now_ms;
  };

  // Marks the end of a session that the program ended itself (the Exit
  // icon): "# exit pressed at line N", N the first line of the poll that
  // carried the press. A resumed session goes on from before that line.
  static constexpr std::string_view kExitMark = "# exit pressed at line ";

  // Where the user took a screenshot the recording has a `shot` line of
  // this name and a number, and at its end one `shot` line of the last
  // screen, so the replay gives the pictures the user saw.
  static constexpr std::string_view kShotPrefix = "screenshot-";
  static constexpr std::string_view kFinalShot = "final";

  Recorder(Backend& host, RecordSink& sink, Options options);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Backend
  bool open_display() override {
    display_opened_ = display_opened_ || host_.open_display();
    return display_opened_;
  }
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  size_t key_bytes_buffered() override { return keys_.size(); }
  TimeOfDay time_of_day() override { return seen_time_; }
  CalendarDate date() override { return seen_date_; }
  bool end_requested() override;

  // The user took a screenshot during this poll: its `shot` line takes
  // the first idle poll from here, which shows the same screen.
  void mark_screenshot() { ++shots_due_; }

  // Once the program has returned: writes what its last poll brought and
  // the closing comment. program_ended: it ended by itself (the Exit icon),
  // not at the host's request.
  void finish(bool program_ended);

  // Set when the file could not be written; the session then ends at the
  // next poll, so the file stays a true record of it.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  uint64_t polls() const { return polls_; }
  // Whether the desktop got its display: a start that failed before it
  // recorded nothing of a session.
  bool display_opened() const { return display_opened_; }
  uint64_t lines_written() const { return next_line_ - options_first_line_; }

 private:
  enum class Kind : uint8_t { kNothing, kPointer, kKeys, kClock };

  bool end_previous_poll_early();
  void end_previous_poll();
  void begin_poll();
  void take_host_input(bool pointer_read, bool host_says_keys, bool pointer_moved);
  void choose_line(bool pointer_read);
  void commit_poll();
  void write_run();
  void write_shot(const std::string& name);
  void flush();

  Backend& host_;
  RecordSink& sink_;
  bool timing_;
  int64_t time_offset_ms_;
  std::function<int64_t()> now_ms_;
  uint64_t options_first_line_;

  // What the program sees.
  MouseReading seen_mouse_;
  TimeOfDay seen_time_;
  CalendarDate seen_date_;
  KeyQueue keys_{KeyQueue::kUnlimited};  // takes each line's keys at once

  // Held for later polls: pointer states (a button change each, the
  // latest position of a move; each pointer read takes one, so a vector
  // holding one or two), key bytes, the clock's latest second.
  std::vector<MouseReading> pointer_queue_;
  std::vector<uint8_t> key_queue_;
  bool clock_due_ = false;
  TimeOfDay host_time_{};
  CalendarDate host_date_{};
  int64_t next_clock_sample_ms_ = 0;

  // The poll in progress and what it carries.
  bool poll_open_ = false;
  bool poll_answered_ = true;
  Kind kind_ = Kind::kNothing;
  MouseReading line_mouse_{};
  std::vector<uint8_t> line_keys_;
  bool line_has_date_ = false;
  int64_t poll_ms_ = 0;

  // Output.
  uint64_t idle_run_ = 0;
  uint64_t generation_written_ = 0;
  int64_t last_at_ms_ = -1000000;
  uint64_t next_line_;
  uint64_t press_line_ = 0;  // first line of the last poll with a pointer line
  std::string out_;
  bool finished_ = false;
  uint64_t polls_ = 0;
  bool display_opened_ = false;
  uint64_t shots_due_ = 0;
  uint64_t next_shot_;
  std::string error_;
};

// Where a recording is taken up again: after its last complete line, or,
// when the session ended by the Exit icon, before the poll of that press.
struct ResumePoint {
  uint64_t bytes = 0;       // the text replayed and kept; the rest goes
  uint64_t lines = 0;       // lines in that text
  uint64_t last_at_ms = 0;  // its latest `at` time
  uint64_t screenshots = 0;  // its `shot` lines of the user's screenshots
  bool before_exit = false;
};

// Reads the recording at path (streaming, any length); false with *error
// ("cannot read PATH: reason") when it cannot be read.
bool find_resume_point(const std::string& path, ResumePoint* point,
                       std::string* error);
// The same over a recording held by the host: bytes(offset, out, size)
// copies up to size bytes from offset on and returns how many, 0 at the end.
using RecordingBytes =
    std::function<size_t(uint64_t offset, char* out, size_t size)>;
ResumePoint find_resume_point(const RecordingBytes& bytes);

// A screenshot the user took: the recording in progress, if any, marks
// its place.
void note_screenshot_taken();

// "YYYY-MM-DD HH:MM:SS UTC" of now, for the comment that opens a session.
std::string utc_now_text();

}  // namespace platform
