// The recorder: at each input poll it takes what the host has (the pointer,
// the buffered key bytes, the clock), queues each kind apart, and lets the
// program see one script line's worth of it. A poll's line is written once
// the poll is complete, that is when the next one begins: the poll at which
// the host ends the program is never answered, so it is never written.
#include "hosts/kit/recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "hosts/kit/script.h"
#include "hosts/kit/system_files.h"
#include "platform/platform.h"

namespace platform {

namespace {

// `at` lines are written when the time has moved on by this much since the
// last one: finer than a frame, and far fewer lines than polls.
constexpr int64_t kAtStepMs = 10;
// How often the host clock is looked at; a new second reaches the program
// at most this late.
constexpr int64_t kClockSampleMs = 5;

bool same_reading(const MouseReading& a, const MouseReading& b) {
  return a.column == b.column && a.row == b.row && a.buttons == b.buttons;
}

bool same_time(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

bool same_date(const CalendarDate& a, const CalendarDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The replay confines a pointer line to the screen and knows three buttons;
// the program must see what the replay will give it.
MouseReading confined(MouseReading r) {
  r.column = std::clamp<int16_t>(r.column, 0, kScreenColumns - 1);
  r.row = std::clamp<int16_t>(r.row, 0, kScreenRows - 1);
  r.buttons &= kDeviceButtonLeft | kDeviceButtonRight | kDeviceButtonMiddle;
  return r;
}

// Bytes up to the end of the last whole key: a zero byte needs the
// extended code after it.
size_t whole_keys(const std::vector<uint8_t>& bytes) {
  size_t end = 0;
  while (end < bytes.size()) {
    if (bytes[end] != 0) {
      end += 1;
    } else if (end + 1 < bytes.size()) {
      end += 2;
    } else {
      break;
    }
  }
  return end;
}

void append_number(std::string& out, uint64_t value) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%llu",
                              static_cast<unsigned long long>(value));
  if (n > 0) out.append(digits, static_cast<size_t>(n));
}

}  // namespace

RecordFile::~RecordFile() { close(); }

void RecordFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool RecordFile::open(const std::string& path, std::string* error) {
  path_ = path;
  file_ = open_file(path, "ab");
  if (file_ == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool RecordFile::append(std::string_view text, std::string* error) {
  if (file_ == nullptr) {
    *error = "cannot write " + path_ + ": not open";
    return false;
  }
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
      std::fflush(file_) == 0;
  if (written) return true;
  *error = "cannot write " + path_ + ": " +
           std::strerror(errno != 0 ? errno : EIO);
  return false;
}

namespace {

// The recorder the user's screenshots are marked in.
Recorder* active_recorder = nullptr;

}  // namespace

void note_screenshot_taken() {
  if (active_recorder != nullptr) active_recorder->mark_screenshot();
}

Recorder::~Recorder() {
  if (active_recorder == this) active_recorder = nullptr;
}

Recorder::Recorder(Backend& host, RecordSink& sink, Options options)
    : ForwardingBackend(host),
      host_(host),
      sink_(sink),
      timing_(options.timing),
      time_offset_ms_(options.time_offset_ms),
      now_ms_(std::move(options.now_ms)),
      options_first_line_(options.first_line),
      seen_mouse_(confined(options.start.mouse)),
      seen_time_(options.start.time),
      seen_date_(options.start.date),
      next_line_(options.first_line),
      next_shot_(options.first_shot) {
  active_recorder = this;
  seen_time_.hundredths = 0;  // the replay's clock has whole seconds
  keys_.push(options.start.keys.data(), options.start.keys.size());
  if (!now_ms_) {
    const auto start = std::chrono::steady_clock::now();
    now_ms_ = [start] {
      return static_cast<int64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - start)
              .count());
    };
  }
  for (const std::string& comment : options.header) {
    out_ += "# ";
    out_ += comment;
    out_ += '\n';
  }
  flush();
  generation_written_ = gfx().generation();
}

MouseReading Recorder::read_mouse() {
  const bool line_before = end_previous_poll_early();
  const MouseReading reading = confined(host_.read_mouse());
  if (line_before) end_previous_poll();
  begin_poll();
  // A move is kept as its latest position; a button change keeps its own
  // place in the queue, so every press and release reaches the program.
  const MouseReading& last =
      pointer_queue_.empty() ? seen_mouse_ : pointer_queue_.back();
  const bool moved = !same_reading(reading, last);
  if (moved) {
    const MouseReading& before_last =
        pointer_queue_.size() >= 2 ? pointer_queue_[pointer_queue_.size() - 2]
                                   : seen_mouse_;
    const bool last_is_move = !pointer_queue_.empty() &&
                              last.buttons == before_last.buttons;
    if (last_is_move && reading.buttons == last.buttons) {
      pointer_queue_.back() = reading;
    } else {
      pointer_queue_.push_back(reading);
    }
  }
  take_host_input(true, false, moved);
  choose_line(true);
  return seen_mouse_;
}

bool Recorder::key_waiting() {
  const bool line_before = end_previous_poll_early();
  const bool host_says_keys = host_.key_waiting();
  if (line_before) end_previous_poll();
  begin_poll();
  take_host_input(false, host_says_keys, false);
  choose_line(false);
  return !keys_.empty();
}

uint8_t Recorder::read_key_byte() { return keys_.pop(); }

bool Recorder::end_requested() {
  const bool end = failed() || host_.end_requested();
  // The program never sees what this poll brought: it is not written.
  if (end && poll_open_) poll_answered_ = false;
  return end;
}

// The previous poll is written when this one begins. A line of input is
// written once the host has had this poll, which shows the frame the
// input drew first, so recording adds nothing to the time a change takes
// to show; after input the host never rests, so the line follows at once.
// An idle poll is counted before the host has it, since the host may rest
// in it until the next input or second: a screen change that idle polls
// led to (the Clock's tick) is on file before that.
bool Recorder::end_previous_poll_early() {
  if (!poll_open_) return false;
  if (kind_ != Kind::kNothing) return true;
  commit_poll();
  return false;
}

void Recorder::end_previous_poll() {
  if (poll_open_) commit_poll();
}

void Recorder::begin_poll() {
  poll_open_ = true;
  poll_answered_ = true;
  kind_ = Kind::kNothing;
  poll_ms_ = now_ms_();
  ++polls_;
}

void Recorder::take_host_input(bool pointer_read, bool host_says_keys,
                               bool pointer_moved) {
  size_t count = host_.key_bytes_buffered();
  if (!pointer_read && host_says_keys && count == 0) count = 1;
  for (size_t i = 0; i < count; ++i) key_queue_.push_back(host_.read_key_byte());

  // Every few milliseconds, and with any input, which is what the program
  // acts on: a clock the host has just set (a page's script line) is seen
  // before the input after it.
  if (poll_ms_ >= next_clock_sample_ms_ || count > 0 || pointer_moved) {
    next_clock_sample_ms_ = poll_ms_ + kClockSampleMs;
    TimeOfDay time = host_.time_of_day();
    time.hundredths = 0;
    const CalendarDate date = host_.date();
    if (!same_time(time, host_time_) || !same_date(date, host_date_) ||
        clock_due_) {
      host_time_ = time;
      host_date_ = date;
      clock_due_ = !same_time(time, seen_time_) || !same_date(date, seen_date_);
    }
  }
}

void Recorder::choose_line(bool pointer_read) {
  // A pointer line is carried out only at a pointer read; keys and the
  // clock at any poll, so a screen that waits for a key gets it at once.
  if (pointer_read && !pointer_queue_.empty()) {
    seen_mouse_ = pointer_queue_.front();
    pointer_queue_.erase(pointer_queue_.begin());
    line_mouse_ = seen_mouse_;
    kind_ = Kind::kPointer;
    return;
  }
  const size_t whole = whole_keys(key_queue_);
  if (whole > 0) {
    line_keys_.assign(key_queue_.begin(), key_queue_.begin() + whole);
    key_queue_.erase(key_queue_.begin(), key_queue_.begin() + whole);
    keys_.push(line_keys_.data(), line_keys_.size());
    kind_ = Kind::kKeys;
    return;
  }
  if (clock_due_) {
    line_has_date_ = !same_date(host_date_, seen_date_);
    seen_time_ = host_time_;
    seen_date_ = host_date_;
    clock_due_ = false;
    kind_ = Kind::kClock;
  }
}

void Recorder::commit_poll() {
  poll_open_ = false;
  if (!poll_answered_) return;
  const uint64_t generation = gfx().generation();
  if (kind_ == Kind::kNothing && shots_due_ > 0) {
    // A shot line takes a poll and gives the program nothing, as an idle
    // poll does.
    --shots_due_;
    write_run();
    write_shot(std::string(kShotPrefix) + std::to_string(next_shot_++));
  } else if (kind_ == Kind::kNothing) {
    ++idle_run_;
    // An idle stretch is one `run N`, except that polls after which the
    // screen changed are written at once: a killed session still shows
    // every screen it showed.
    if (generation != generation_written_) write_run();
  } else {
    write_run();
    if (kind_ == Kind::kPointer) {
      press_line_ = next_line_ +
                    static_cast<uint64_t>(std::count(out_.begin(), out_.end(), '\n'));
    }
    if (timing_ && poll_ms_ - last_at_ms_ >= kAtStepMs) {
      last_at_ms_ = poll_ms_;
      out_ += "at ";
      append_number(out_, static_cast<uint64_t>(
                             std::max<int64_t>(0, poll_ms_ + time_offset_ms_)));
      out_ += '\n';
    }
    char text[64];
    switch (kind_) {
      case Kind::kPointer: {
        const uint16_t b = line_mouse_.buttons;
        std::string buttons;
        if (b & kDeviceButtonLeft) buttons += "left";
        if (b & kDeviceButtonMiddle) buttons += buttons.empty() ? "middle" : "+middle";
        if (b & kDeviceButtonRight) buttons += buttons.empty() ? "right" : "+right";
        std::snprintf(text, sizeof text, "pointer %d %d%s%s", line_mouse_.column,
                      kScreenRows - line_mouse_.row, buttons.empty() ? "" : " ",
                      buttons.c_str());
        out_ += text;
        break;
      }
      case Kind::kKeys: {
        // An extended key's two bytes stay on one line.
        out_ += "key";
        bool extended_code = false;  // the byte after a zero
        for (const uint8_t byte : line_keys_) {
          const bool plain = byte > ' ' && byte < 0x7F && byte != '#' &&
                             !extended_code;
          extended_code = !extended_code && byte == 0;
          if (plain) {
            out_ += ' ';
            out_ += static_cast<char>(byte);
          } else {
            std::snprintf(text, sizeof text, " byte:%u", byte);
            out_ += text;
          }
        }
        break;
      }
      case Kind::kClock:
        std::snprintf(text, sizeof text, "clock %02u:%02u:%02u",
                      seen_time_.hour, seen_time_.minute, seen_time_.second);
        out_ += text;
        if (line_has_date_) {
          std::snprintf(text, sizeof text, " %04u-%02u-%02u", seen_date_.year,
                        seen_date_.month, seen_date_.day);
          out_ += text;
        }
        break;
      case Kind::kNothing:
        break;
    }
    out_ += '\n';
  }
  generation_written_ = generation;
  flush();
}

void Recorder::write_run() {
  if (idle_run_ == 0) return;
  out_ += "run ";
  append_number(out_, idle_run_);
  out_ += '\n';
  idle_run_ = 0;
}

void Recorder::write_shot(const std::string& name) {
  out_ += "shot ";
  out_ += name;
  out_ += '\n';
}

void Recorder::finish(bool program_ended) {
  if (finished_) return;
  finished_ = true;
  if (poll_open_) commit_poll();
  write_run();
  // Each shot line is one poll more of the last screen; after the Exit
  // press there is no screen to shoot, and no line would run.
  if (!program_ended) {
    for (; shots_due_ > 0; --shots_due_) {
      write_shot(std::string(kShotPrefix) + std::to_string(next_shot_++));
    }
  }
  // When the session ended, so a played recording shows its last screen
  // for as long as the session did.
  if (timing_) {
    const int64_t end_ms = now_ms_();
    if (end_ms > last_at_ms_) {
      out_ += "at ";
      append_number(out_, static_cast<uint64_t>(
                             std::max<int64_t>(0, end_ms + time_offset_ms_)));
      out_ += '\n';
    }
  }
  // Last, so a resumed session goes on from before it.
  if (!program_ended) write_shot(std::string(kFinalShot));
  if (program_ended && press_line_ != 0) {
    out_ += kExitMark;
    append_number(out_, press_line_);
    out_ += '\n';
  }
  flush();
}

void Recorder::flush() {
  if (out_.empty() || failed()) return;
  for (char c : out_) {
    if (c == '\n') ++next_line_;
  }
  std::string error;
  if (!sink_.append(out_, &error)) error_ = error.empty() ? "write failed" : error;
  out_.clear();
}

namespace {

// The script reader refuses lines longer than 4096 bytes: the first 4097
// bytes of a line are all of any line that counts, and tell a longer one.
constexpr size_t kLineHead = 4097;

// Calls line(start, end, first bytes) for each complete line of the text
// that read(buffer, size) hands over: its offset, the offset after its line
// break, and its first kLineHead bytes. Stops early when line returns false.
template <typename ReadFn, typename LineFn>
void each_line(ReadFn read, LineFn line) {
  char buffer[65536];
  uint64_t offset = 0, start = 0;
  std::string head;
  size_t got = 0;
  while ((got = read(buffer, sizeof buffer)) > 0) {
    for (size_t i = 0; i < got; ++i, ++offset) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!line(start, offset + 1, std::string_view(head))) return;
        head.clear();
        start = offset + 1;
      } else if (head.size() < kLineHead) {
        head += c;
      }
    }
  }
}

bool is_blank_text(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The number after prefix at the start of text, blanks around allowed.
bool number_after(std::string_view text, std::string_view prefix,
                 uint64_t* value) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  uint64_t n = 0;
  size_t digits = 0;
  while (digits < text.size() && digits < 19 && text[digits] >= '0' &&
         text[digits] <= '9') {
    n = n * 10 + static_cast<uint64_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || !is_blank_text(text.substr(digits))) return false;
  *value = n;
  return true;
}

// The time of an `at` line, read as the script reader reads it (blanks and
// a comment anywhere it allows them).
bool at_time(std::string_view line, uint64_t* ms) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line.compare(first, 2, "at") != 0) return false;
  ScriptReader reader(line, "");
  ScriptLine parsed;
  if (!reader.next(parsed) || parsed.kind != ScriptLine::Kind::kAt) return false;
  *ms = parsed.count;
  return true;
}

// The resume point of a recording; pass(line) runs each_line over the
// whole recording from its start, and false when it could not be read.
template <typename PassFn>
bool resume_point_of(PassFn pass, ResumePoint* point) {
  // First the end: the complete lines (an unfinished last one is what a
  // killed recorder was writing), and whether the last line with anything
  // on it is the Exit mark. The closing `shot final` goes too: the session
  // goes on from before it.
  uint64_t lines = 0, complete_end = 0, exit_line = 0, final_line = 0;
  const std::string final_shot = "shot " + std::string(Recorder::kFinalShot);
  if (!pass([&](uint64_t, uint64_t end, std::string_view head) {
        ++lines;
        complete_end = end;
        if (!is_blank_text(head)) {
          uint64_t n = 0;
          exit_line = number_after(head, Recorder::kExitMark, &n) ? n : 0;
          final_line = head == final_shot ? lines : 0;
        }
        return true;
      })) {
    return false;
  }
  ResumePoint found;
  found.before_exit = exit_line >= 1 && exit_line <= lines;
  found.lines = found.before_exit ? exit_line - 1 : final_line != 0 ? final_line - 1 : lines;
  found.bytes = complete_end;
  // Then where the kept lines end, and the latest time among them.
  uint64_t number = 0;
  if (!pass([&](uint64_t start, uint64_t, std::string_view head) {
        if (number == found.lines) {
          found.bytes = start;
          return false;
        }
        ++number;
        uint64_t at = 0;
        if (at_time(head, &at)) found.last_at_ms = at;
        uint64_t shot = 0;
        if (number_after(head, "shot " + std::string(Recorder::kShotPrefix), &shot)) {
          found.screenshots = std::max(found.screenshots, shot);
        }
        return true;
      })) {
    return false;
  }
  *point = found;
  return true;
}

}  // namespace

bool find_resume_point(const std::string& path, ResumePoint* point,
                       std::string* error) {
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = resume_point_of(
      [file](auto line) {
        std::rewind(file);
        each_line([file](char* out, size_t size) {
          return std::fread(out, 1, size, file);
        }, line);
        return std::ferror(file) == 0;
      },
      point);
  const int reason = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (!ok) {
    *error = "cannot read " + path + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

ResumePoint find_resume_point(const RecordingBytes& bytes) {
  ResumePoint point;
  resume_point_of(
      [&bytes](auto line) {
        uint64_t offset = 0;
        each_line([&](char* out, size_t size) {
          const size_t got = bytes(offset, out, size);
          offset += got;
          return got;
        }, line);
        return true;
      },
      &point);
  return point;
}

std::string utc_now_text() {
  // The calendar of the system clock, which counts UTC: no time zone is
  // read (in the browser, gmtime and strftime would read the zone's names
  // through JavaScript before the first frame).
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace platform
