// Parses a replay script line by line. A host checks the whole text before
// anything runs, and the first malformed line is reported as
// "SCRIPT:LINE: what is wrong".
//
// Comments: a '#' at the start of a line or right after a space or tab
// starts a comment that runs to the end of the line; elsewhere it is an
// ordinary character. A `text` line has no comment: everything after its
// first space is typed, '#' included. The `#` key itself is `key byte:35`.
#include "hosts/kit/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hosts/kit/keynames.h"
#include "hosts/kit/system_files.h"
#include "platform/raster.h"

namespace platform {

namespace {

// Longer lines are refused rather than parsed; no sensible script needs them.
constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxShotName = 128;

// What a parsing step reports: empty when all is well, else what is wrong
// with the line.
using Problem = std::string;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A piece of script text shown in a message: printable ASCII as it is,
// everything else as \xNN, and cut short, so a message stays one tidy line.
std::string quote(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (text.size() > kShown) out += "...";
  out += '"';
  return out;
}

// Drops a comment from the end of a line (see the rule at the top).
std::string_view strip_comment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

template <typename T>
std::optional<T> parse_integer(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  T value{};
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

int16_t clamped(int64_t value, int low, int high) {
  if (value < low) return static_cast<int16_t>(low);
  if (value > high) return static_cast<int16_t>(high);
  return static_cast<int16_t>(value);
}

Problem coordinate(std::string_view word, const char* axis, int64_t* out) {
  const auto value = parse_integer<int64_t>(word);
  if (!value) return std::string("bad ") + axis + " " + quote(word);
  *out = *value;
  return {};
}

Problem button_bits(std::string_view word, uint16_t* out) {
  *out = 0;
  if (word == "none") return {};
  uint16_t bits = 0;
  size_t start = 0;
  while (true) {
    const size_t plus = word.find('+', start);
    const std::string_view name = word.substr(
        start, plus == std::string_view::npos ? plus : plus - start);
    uint16_t bit = 0;
    if (name == "left") {
      bit = kDeviceButtonLeft;
    } else if (name == "right") {
      bit = kDeviceButtonRight;
    } else if (name == "middle") {
      bit = kDeviceButtonMiddle;
    } else {
      return "bad buttons " + quote(word) +
             " (none, or left, middle, right joined by +)";
    }
    if (bits & bit) {
      return "button " + quote(name) + " named twice";
    }
    bits |= bit;
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  *out = bits;
  return {};
}

Problem parse_pointer(const std::vector<std::string_view>& words,
                      ScriptLine& line) {
  if (words.size() < 3 || words.size() > 4) {
    return "pointer needs X Y [BUTTONS]";
  }
  line.kind = ScriptLine::Kind::kPointer;
  // A mouse driver confines its pointer to the screen.
  int64_t x = 0;
  int64_t y = 0;
  Problem problem = coordinate(words[1], "X", &x);
  if (problem.empty()) problem = coordinate(words[2], "Y", &y);
  if (!problem.empty()) return problem;
  line.x = clamped(x, 0, kScreenColumns - 1);
  line.y = clamped(y, 1, kScreenRows);
  line.device_buttons = 0;
  if (words.size() == 4) return button_bits(words[3], &line.device_buttons);
  return {};
}

Problem parse_keys(const std::vector<std::string_view>& words,
                   ScriptLine& line) {
  if (words.size() < 2) return "key needs at least one TOKEN";
  line.kind = ScriptLine::Kind::kKeys;
  for (size_t i = 1; i < words.size(); ++i) {
    const auto key = key_token(words[i]);
    if (!key) return "unknown key " + quote(words[i]);
    line.bytes.insert(line.bytes.end(), key->bytes, key->bytes + key->count);
  }
  // A keyboard delivers an extended key as 0 and its code together; a 0
  // left waiting at the end of a line would be read with no code after it.
  for (size_t i = 0; i < line.bytes.size(); ++i) {
    if (line.bytes[i] != 0) continue;
    if (i + 1 == line.bytes.size()) {
      return "byte:0 starts an extended key and needs its code "
             "after it on the same line (key byte:0 byte:59 is F1)";
    }
    ++i;  // the code, whatever its value
  }
  return {};
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates) and keeps only
// Latin-1 characters, which are the bytes a keyboard can type here.
Problem parse_text(std::string_view rest, ScriptLine& line) {
  if (rest.empty()) return "text needs characters to type";
  line.kind = ScriptLine::Kind::kKeys;
  size_t i = 0;
  while (i < rest.size()) {
    const unsigned char lead = static_cast<unsigned char>(rest[i]);
    uint32_t code = 0;
    size_t length = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      code = lead & 0x1Fu;
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code = lead & 0x0Fu;
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      code = lead & 0x07u;
      length = 4;
    } else {
      return "invalid UTF-8 in text";
    }
    if (i + length > rest.size()) return "invalid UTF-8 in text";
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(rest[i + k]);
      if ((next & 0xC0u) != 0x80u) return "invalid UTF-8 in text";
      code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) ||
                          (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return "invalid UTF-8 in text";
    }
    if (code > 0xFF) {
      char what[64];
      std::snprintf(what, sizeof what,
                    "character U+%04X in text is not Latin-1",
                    static_cast<unsigned>(code));
      return what;
    }
    line.bytes.push_back(static_cast<uint8_t>(code));
    i += length;
  }
  return {};
}

Problem parse_run(const std::vector<std::string_view>& words,
                  ScriptLine& line) {
  if (words.size() != 2) return "run needs N";
  const auto count = parse_integer<uint64_t>(words[1]);
  if (!count) return "bad poll count " + quote(words[1]);
  line.kind = ScriptLine::Kind::kRun;
  line.count = *count;
  return {};
}

Problem parse_at(const std::vector<std::string_view>& words,
                 ScriptLine& line) {
  if (words.size() != 2) return "at needs MILLISECONDS";
  const auto ms = parse_integer<uint64_t>(words[1]);
  if (!ms) {
    return "bad time " + quote(words[1]) +
           " (whole milliseconds since the start)";
  }
  line.kind = ScriptLine::Kind::kAt;
  line.count = *ms;
  return {};
}

// Exactly `digits` decimal digits.
std::optional<unsigned> decimal_digits(std::string_view text, size_t digits) {
  if (text.size() != digits) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

bool leap_year(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(unsigned year, unsigned month) {
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

Problem parse_clock(const std::vector<std::string_view>& words,
                    ScriptLine& line) {
  if (words.size() < 2 || words.size() > 3) {
    return "clock needs HH:MM:SS [YYYY-MM-DD]";
  }
  const std::string_view time = words[1];
  const auto hour = time.size() == 8 && time[2] == ':' && time[5] == ':'
                        ? decimal_digits(time.substr(0, 2), 2)
                        : std::nullopt;
  const auto minute = hour ? decimal_digits(time.substr(3, 2), 2) : std::nullopt;
  const auto second = minute ? decimal_digits(time.substr(6, 2), 2) : std::nullopt;
  if (!second || *hour > 23 || *minute > 59 || *second > 59) {
    return "bad time " + quote(time) + " (HH:MM:SS, 00:00:00 to 23:59:59)";
  }
  line.kind = ScriptLine::Kind::kClock;
  line.time = TimeOfDay{static_cast<uint8_t>(*hour),
                        static_cast<uint8_t>(*minute),
                        static_cast<uint8_t>(*second), 0};
  if (words.size() == 2) return {};

  const std::string_view date = words[2];
  const auto year = date.size() == 10 && date[4] == '-' && date[7] == '-'
                        ? decimal_digits(date.substr(0, 4), 4)
                        : std::nullopt;
  const auto month = year ? decimal_digits(date.substr(5, 2), 2) : std::nullopt;
  const auto day = month ? decimal_digits(date.substr(8, 2), 2) : std::nullopt;
  if (!day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > days_in_month(*year, *month)) {
    return "bad date " + quote(date) + " (YYYY-MM-DD)";
  }
  line.date = CalendarDate{static_cast<uint16_t>(*year),
                           static_cast<uint8_t>(*month),
                           static_cast<uint8_t>(*day)};
  line.has_date = true;
  return {};
}

// A shot name becomes a file name inside OUTDIR, so it may not name a path.
bool safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxShotName || name[0] == '.') {
    return false;
  }
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                    c == '.';
    if (!ok) return false;
  }
  return true;
}

Problem parse_shot(const std::vector<std::string_view>& words,
                   ScriptLine& line) {
  if (words.size() != 2) return "shot needs NAME";
  if (!safe_file_name(words[1])) {
    return "bad shot name " + quote(words[1]) +
           " (letters, digits, - _ . and not starting with .)";
  }
  line.kind = ScriptLine::Kind::kShot;
  line.name = std::string(words[1]);
  return {};
}

// One line without its line break; *command is false for a line with no
// command.
Problem parse_line(std::string_view text, ScriptLine& line, bool* command) {
  *command = true;
  if (text.size() > kMaxLineBytes) return "line too long";
  if (text.find('\0') != std::string_view::npos) return "NUL byte in line";
  size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && !is_blank(text[end])) ++end;
  if (text.substr(start, end - start) == "text") {
    // Everything after the first space (or tab) is typed as it stands.
    if (end >= text.size()) return "text needs characters to type";
    return parse_text(text.substr(end + 1), line);
  }

  const std::vector<std::string_view> words = split_words(strip_comment(text));
  if (words.empty()) {
    *command = false;
    return {};
  }
  if (words[0] == "pointer") return parse_pointer(words, line);
  if (words[0] == "key") return parse_keys(words, line);
  if (words[0] == "run") return parse_run(words, line);
  if (words[0] == "clock") return parse_clock(words, line);
  if (words[0] == "shot") return parse_shot(words, line);
  if (words[0] == "at") return parse_at(words, line);
  return "unknown command " + quote(words[0]);
}

// Empties a line for reuse, keeping its buffers.
void clear_line(ScriptLine& line) {
  line.kind = ScriptLine::Kind::kRun;
  line.x = 0;
  line.y = 0;
  line.device_buttons = 0;
  line.bytes.clear();
  line.count = 0;
  line.time = TimeOfDay{};
  line.date = CalendarDate{};
  line.has_date = false;
  line.name.clear();
}

constexpr size_t kReadChunk = size_t{64} << 10;

}  // namespace

ScriptReader::ScriptReader(std::string_view text, std::string_view name)
    : name_(name), text_(text) {}

std::unique_ptr<ScriptReader> ScriptReader::open_file(const std::string& path,
                                                      std::string* error,
                                                      std::string_view name) {
  std::FILE* file = ::platform::open_file(path, "rb");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto reader = std::make_unique<ScriptReader>(
      std::string_view{}, name.empty() ? std::string_view(path) : name);
  // The read function owns the file and closes it when it goes, so a reader
  // over memory or a stream (the browser's) carries no file closing.
  const std::shared_ptr<std::FILE> owned(file, [](std::FILE* f) { std::fclose(f); });
  reader->file_ = file;
  reader->read_ = [owned](char* out, size_t size) {
    return std::fread(out, 1, size, owned.get());
  };
  return reader;
}

std::unique_ptr<ScriptReader> ScriptReader::open_stream(Read read,
                                                        std::string_view name) {
  auto reader = std::make_unique<ScriptReader>(std::string_view{}, name);
  reader->read_ = std::move(read);
  return reader;
}

ScriptReader::~ScriptReader() = default;

bool ScriptReader::fill() {
  buffer_.clear();
  buffer_at_ = 0;
  if (file_done_) return false;
  // Never read past the limit, so what was checked is all that runs.
  const uint64_t in_buffers = consumed_;
  if (in_buffers >= limit_) {
    file_done_ = true;
    return false;
  }
  const size_t want = static_cast<size_t>(
      std::min<uint64_t>(kReadChunk, limit_ - in_buffers));
  buffer_.resize(want);
  errno = 0;
  const size_t got = std::min(read_(buffer_.data(), want), want);
  buffer_.resize(got);
  if (got == 0) {
    file_done_ = true;
    if (file_ != nullptr && std::ferror(file_) != 0) {
      error_ = "cannot read " + name_ + ": " +
               std::strerror(errno != 0 ? errno : EIO);
      failed_ = true;
    }
    return false;
  }
  return true;
}

bool ScriptReader::read_raw(bool* had_break) {
  *had_break = false;
  line_.clear();
  bool any = false;
  while (true) {
    if (buffer_at_ == buffer_.size() && !fill()) break;
    any = true;
    const char* start = buffer_.data() + buffer_at_;
    const size_t left = buffer_.size() - buffer_at_;
    const void* newline = std::memchr(start, '\n', left);
    const size_t take =
        newline != nullptr ? static_cast<size_t>(
                                 static_cast<const char*>(newline) - start)
                           : left;
    // Keep one byte past the longest line, enough to refuse it.
    const size_t room = kMaxLineBytes + 1 - std::min(line_.size(),
                                                     kMaxLineBytes + 1);
    line_.append(start, std::min(take, room));
    buffer_at_ += take;
    consumed_ += take;
    if (newline != nullptr) {
      ++buffer_at_;
      ++consumed_;
      *had_break = true;
      return true;
    }
  }
  return any && !failed_;
}

bool ScriptReader::next(ScriptLine& line) {
  while (!failed_) {
    const uint64_t before = consumed_;
    std::string_view raw;
    bool had_break = false;
    if (read_) {
      if (!read_raw(&had_break)) return false;
      raw = line_;
    } else {
      const uint64_t end = std::min<uint64_t>(text_.size(), limit_);
      if (consumed_ >= end) return false;
      const size_t from = static_cast<size_t>(consumed_);
      const size_t newline = text_.find('\n', from);
      if (newline == std::string_view::npos || newline >= end) {
        raw = text_.substr(from, static_cast<size_t>(end) - from);
        consumed_ = end;
      } else {
        raw = text_.substr(from, newline - from);
        consumed_ = newline + 1;
        had_break = true;
      }
    }
    if (!had_break && drop_unfinished_) {
      consumed_ = before;
      return false;
    }
    ++line_number_;
    // A byte-order mark is not part of the first command.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (line_number_ == 1 && raw.substr(0, kBom.size()) == kBom) {
      raw.remove_prefix(kBom.size());
    }
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    clear_line(line);
    line.line_number = line_number_;
    bool command = false;
    Problem problem = parse_line(raw, line, &command);
    if (problem.empty() && !command) continue;
    if (problem.empty() && line.kind == ScriptLine::Kind::kAt) {
      if (at_seen_ && line.count < last_at_ms_) {
        problem = "at " + std::to_string(line.count) +
                  " is earlier than the at " + std::to_string(last_at_ms_) +
                  " before it";
      } else {
        at_seen_ = true;
        last_at_ms_ = line.count;
      }
    }
    if (!problem.empty()) {
      error_ = name_ + ":" + std::to_string(line_number_) + ": " + problem;
      failed_ = true;
      return false;
    }
    return true;
  }
  return false;
}

ScriptCheck check_script(ScriptReader& reader) {
  ScriptCheck check;
  ScriptLine line;
  while (reader.next(line)) {
    ++check.commands;
    uint64_t polls = 1;
    if (line.kind == ScriptLine::Kind::kRun) polls = line.count;
    if (line.kind == ScriptLine::Kind::kAt) {
      polls = 0;
      ++check.at_lines;
    }
    check.polls = polls > UINT64_MAX - check.polls ? UINT64_MAX
                                                   : check.polls + polls;
  }
  check.error = reader.error();
  check.bytes = reader.bytes_read();
  check.lines = reader.lines_read();
  check.last_at_ms = reader.last_at_ms();
  return check;
}

ScriptCheck check_script_file(const std::string& path, std::string_view name,
                              bool drop_unfinished_last_line) {
  std::string error;
  std::unique_ptr<ScriptReader> reader =
      ScriptReader::open_file(path, &error, name);
  if (!reader) {
    ScriptCheck check;
    check.error = error;
    return check;
  }
  if (drop_unfinished_last_line) reader->drop_unfinished_last_line();
  return check_script(*reader);
}

ScriptStepper::ScriptStepper(ScriptSource& source) : source_(source) {}

bool ScriptStepper::settle() {
  while (!loaded_) {
    if (ended_) return false;
    if (!source_.next(line_)) {
      ended_ = true;
      return false;
    }
    line_number_ = line_.line_number;
    if (line_.kind == ScriptLine::Kind::kAt) {
      due_ms_ = line_.count;
    } else if (line_.kind != ScriptLine::Kind::kRun || line_.count != 0) {
      loaded_ = true;
    }
  }
  return true;
}

const ScriptLine* ScriptStepper::step_line(bool pointer_read) {
  if (!settle()) {
    ran_out_ = true;
    current_ms_ = due_ms_;  // a last `at` line times the script's end
    return nullptr;
  }
  if (line_.kind == ScriptLine::Kind::kPointer && !pointer_read) {
    return nullptr;  // waits for the next pointer read
  }
  // Looking ahead (due_ms(), pending()) moves due_ms_; the time of what
  // the program is shown moves only when a line takes its poll.
  current_ms_ = due_ms_;
  switch (line_.kind) {
    case ScriptLine::Kind::kRun:
      // A run under way is down to its last poll here (step() counts the
      // others); a new one starts counting with this poll.
      run_left_ = run_left_ == 1 ? 0 : line_.count - 1;
      if (run_left_ == 0) loaded_ = false;
      return nullptr;
    default:
      break;
  }
  loaded_ = false;
  return &line_;
}

uint64_t ScriptStepper::due_ms() {
  settle();
  return due_ms_;
}

const ScriptLine* ScriptStepper::pending() {
  return settle() ? &line_ : nullptr;
}

uint64_t ScriptStepper::count_left() {
  uint64_t left = 0;
  if (settle()) {
    ++left;
    loaded_ = false;
    run_left_ = 0;
  }
  ScriptLine line;
  while (source_.next(line)) {
    if (line.kind == ScriptLine::Kind::kAt) continue;
    if (line.kind == ScriptLine::Kind::kRun && line.count == 0) continue;
    ++left;
  }
  ended_ = true;
  return left;
}

bool ScriptStallWatch::pointer_waits(ScriptStepper& stepper) {
  const ScriptLine* next = stepper.pending();
  return next != nullptr && next->kind == ScriptLine::Kind::kPointer;
}

std::string ScriptStallWatch::message(const ScriptStepper& stepper) {
  return stepper.name() + ":" + std::to_string(stepper.line_number()) +
         ": stalled: the program is waiting for a key at this line";
}

bool ScriptLines::next(ScriptLine& line) {
  if (next_ >= script_.lines.size()) return false;
  line = script_.lines[next_++];
  return true;
}

std::variant<Script, std::string> parse_script(std::string_view text,
                                               std::string_view script_name) {
  Script script;
  script.name = std::string(script_name);
  ScriptReader reader(text, script_name);
  ScriptLine line;
  while (reader.next(line)) script.lines.push_back(line);
  if (!reader.error().empty()) return reader.error();
  return script;
}

}  // namespace platform
