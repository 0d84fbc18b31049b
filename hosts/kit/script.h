// The replay script: one command a line. A '#' at the start of a line or
// after a space or tab starts a comment, except in a `text` line, which
// types everything after its first space.
//
// Scripts may be as long as a day's recording, so they are read as a
// stream: a host checks the whole file in a first pass (check_script_file)
// and, only when it is well formed, opens it again and carries it out line
// by line at the program's input polls (ScriptReader + ScriptStepper),
// never holding more than one line at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/backend.h"

namespace platform {

struct ScriptLine {
  enum class Kind : uint8_t { kPointer, kKeys, kRun, kClock, kShot, kAt };
  Kind kind = Kind::kRun;
  int64_t line_number = 0;
  // kPointer: y-up position, clamped to the screen, and device button bits.
  int16_t x = 0;
  int16_t y = 0;
  uint16_t device_buttons = 0;
  // kKeys (from `key` and `text`): the bytes put into the keyboard buffer.
  // An extended key's 0 byte always has its code on the same line.
  std::vector<uint8_t> bytes;
  // kRun: input polls to let pass. kAt: milliseconds since the start.
  uint64_t count = 0;
  // kClock
  TimeOfDay time{};
  CalendarDate date{};
  bool has_date = false;
  // kShot
  std::string name;
};

// Where a stepper takes its lines from, one at a time, in order.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // The next command line; false at the end of the script or on an error
  // (then error() says "SCRIPT:LINE: what is wrong").
  virtual bool next(ScriptLine& line) = 0;
  virtual const std::string& error() const = 0;
  // The SCRIPT in "SCRIPT:LINE: ..." messages.
  virtual const std::string& name() const = 0;
};

// Reads and parses script text line by line, from memory or from a file,
// checking each line as it comes (including that `at` times never
// decrease). Lines longer than 4096 bytes are refused, so memory stays
// bounded whatever the script's length.
class ScriptReader : public ScriptSource {
 public:
  // Over text that outlives the reader.
  ScriptReader(std::string_view text, std::string_view name);
  // Over a file; null with *error set ("cannot read PATH: reason") when it
  // cannot be opened. name defaults to the path.
  static std::unique_ptr<ScriptReader> open_file(const std::string& path,
                                                 std::string* error,
                                                 std::string_view name = {});
  // Over bytes handed over by read, in order: as many as fit in size, 0 at
  // the end (a host whose script is neither a file nor in its memory).
  using Read = std::function<size_t(char* out, size_t size)>;
  static std::unique_ptr<ScriptReader> open_stream(Read read,
                                                   std::string_view name);
  ~ScriptReader() override;
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  bool next(ScriptLine& line) override;
  const std::string& error() const override { return error_; }
  const std::string& name() const override { return name_; }

  // Reads no further than this many bytes of the text: a second pass runs
  // exactly what the first pass checked, even if the file has grown since.
  void limit_bytes(uint64_t bytes) { limit_ = bytes; }
  // Treats a last line that has no line break as not there: the line a
  // recorder was writing when it was killed.
  void drop_unfinished_last_line() { drop_unfinished_ = true; }

  uint64_t bytes_read() const { return consumed_; }    // up to the last line
  int64_t lines_read() const { return line_number_; }  // counting blanks
  // The latest `at` time read, 0 before any.
  uint64_t last_at_ms() const { return last_at_ms_; }

 private:
  // One raw line without its break into line_; false at the end.
  bool read_raw(bool* had_break);
  bool fill();

  std::string name_;
  std::string error_;
  std::string_view text_;  // memory source
  std::FILE* file_ = nullptr;  // file source, for its errors (read_ owns it)
  Read read_;                 // file or stream source
  std::vector<char> buffer_;  // file or stream source: bytes read, not yet used
  size_t buffer_at_ = 0;
  bool file_done_ = false;
  std::string line_;
  uint64_t consumed_ = 0;
  uint64_t limit_ = UINT64_MAX;
  int64_t line_number_ = 0;
  uint64_t last_at_ms_ = 0;
  bool at_seen_ = false;
  bool drop_unfinished_ = false;
  bool failed_ = false;
};

// What a first pass over a script learnt.
struct ScriptCheck {
  std::string error;        // empty when the script is well formed
  uint64_t bytes = 0;       // the checked text, for limit_bytes
  int64_t lines = 0;        // text lines, blank and comment lines included
  uint64_t commands = 0;    // lines with a command
  uint64_t polls = 0;       // input polls the lines take at the least
  uint64_t last_at_ms = 0;  // the latest `at` time, 0 without one
  uint64_t at_lines = 0;    // how many `at` lines there are
};

// Reads the whole source and reports the first malformed line.
ScriptCheck check_script(ScriptReader& reader);
// The same over a file; an unreadable file is an error too.
ScriptCheck check_script_file(const std::string& path,
                              std::string_view name = {},
                              bool drop_unfinished_last_line = false);

// Carries a script out at the program's input polls, one line a poll at
// most, as the replay tool does; any host can drive it at its own polls.
//
//   ScriptStepper stepper(reader);
//   at every input poll:
//     if (const ScriptLine* line = stepper.step(is_pointer_read)) apply it;
//     else if (stepper.finished()) end the program as a host would
//       (and if !stepper.error().empty(), the source went bad mid-way).
//
// `run N` lines let N polls pass, a pointer line waits for a pointer read,
// `run 0` and `at` take no poll: step() never returns either of them. A
// host that plays at real speed asks due_ms() before step() and holds the
// poll until that many milliseconds have passed since the start.
class ScriptStepper {
 public:
  explicit ScriptStepper(ScriptSource& source);

  // At one input poll: the line carried out at it (pointer, keys, clock or
  // shot), valid until the next call, or null when none is.
  const ScriptLine* step(bool pointer_read) {
    // Most polls of a long recording fall inside an idle `run N`.
    if (run_left_ > 1) {
      --run_left_;
      return nullptr;
    }
    return step_line(pointer_read);
  }
  // True once a step found no line left to carry out (all have run, or the
  // source failed: see error()); the host ends the program at that poll.
  bool finished() const { return ran_out_; }
  // The latest `at` time before the next line that takes a poll, 0 before
  // any `at` line.
  uint64_t due_ms();
  // The `at` time of the line last carried out or under way (no look
  // ahead): the time of what the program shows now; once the script has
  // run out, its last `at` time.
  uint64_t current_ms() const { return current_ms_; }
  // The number of the line due next, or of the last line when all ran.
  int64_t line_number() const { return line_number_; }
  // The next line that takes a poll, or null when finished.
  const ScriptLine* pending();
  // Reads the rest of the source: how many command lines were not run,
  // the one due now included.
  uint64_t count_left();
  const std::string& error() const { return source_.error(); }
  const std::string& name() const { return source_.name(); }

 private:
  // Loads the next line that takes a poll into line_ unless one is there.
  bool settle();
  const ScriptLine* step_line(bool pointer_read);

  ScriptSource& source_;
  ScriptLine line_;
  bool loaded_ = false;
  bool ended_ = false;
  bool ran_out_ = false;
  uint64_t run_left_ = 0;  // polls left of the `run` under way, 0 if none
  uint64_t due_ms_ = 0;
  uint64_t current_ms_ = 0;
  int64_t line_number_ = 0;
};

// Input polls without a pointer read after which a pointer line that is
// still waiting is a stall.
inline constexpr uint64_t kScriptStallPolls = 1000000;

// The stall rule of every host that runs a script, around its stepper.
// Only the status screen polls the keyboard alone for this long, and that
// is a stall only while a pointer line waits for it: a recording may well
// hold the status screen open for hours of `run` polls. Counted from the
// last pointer read or line carried out, so a pointer line that comes
// right after a long open status screen is not taken for a stall.
class ScriptStallWatch {
 public:
  explicit ScriptStallWatch(uint64_t limit_polls = kScriptStallPolls)
      : limit_(limit_polls) {}

  // ScriptStepper::step() at one poll, unless the script has stalled:
  // then null without a step, and stalled() is true.
  const ScriptLine* step(ScriptStepper& stepper, bool pointer_read) {
    polls_ = pointer_read ? 0 : polls_ + 1;
    if (polls_ >= limit_ && pointer_waits(stepper)) {
      stalled_ = true;
      return nullptr;
    }
    const ScriptLine* line = stepper.step(pointer_read);
    if (line != nullptr) polls_ = 0;
    return line;
  }
  bool stalled() const { return stalled_; }

  // "SCRIPT:LINE: stalled: the program is waiting for a key at this line"
  static std::string message(const ScriptStepper& stepper);

 private:
  static bool pointer_waits(ScriptStepper& stepper);

  uint64_t limit_;
  uint64_t polls_ = 0;
  bool stalled_ = false;
};

// A script held whole in memory, for tests and small in-process runs.
struct Script {
  std::string name;  // the SCRIPT in "SCRIPT:LINE: ..." messages
  std::vector<ScriptLine> lines;
};

// A source over a Script's lines.
class ScriptLines : public ScriptSource {
 public:
  explicit ScriptLines(Script script) : script_(std::move(script)) {}
  bool next(ScriptLine& line) override;
  const std::string& error() const override { return error_; }
  const std::string& name() const override { return script_.name; }

 private:
  Script script_;
  size_t next_ = 0;
  std::string error_;
};

// Parses the whole text; on error returns "SCRIPT:LINE: what is wrong".
std::variant<Script, std::string> parse_script(std::string_view text,
                                               std::string_view script_name);

}  // namespace platform
