// Fuzz target: the replay script read as a stream, handed over in pieces
// of any sizes (the first byte chooses them), as a host reads a recording
// it keeps itself. Whatever the pieces, the stream gives the same lines,
// the same refusal ("SCRIPT:LINE: what is wrong", naming a line of it) and
// the same first-pass figures as the text read whole; a second pass held
// to the first pass's bytes runs the same lines; and a last line without
// its line break, dropped, leaves what the text before it gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hosts/kit/script.h"

namespace {

constexpr std::string_view kName = "stream.txt";

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "script_stream_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool Same(const platform::ScriptLine& a, const platform::ScriptLine& b) {
  return a.kind == b.kind && a.line_number == b.line_number && a.x == b.x &&
         a.y == b.y && a.device_buttons == b.device_buttons &&
         a.bytes == b.bytes && a.count == b.count &&
         a.time.hour == b.time.hour && a.time.minute == b.time.minute &&
         a.time.second == b.time.second && a.time.hundredths == b.time.hundredths &&
         a.has_date == b.has_date &&
         (!a.has_date || (a.date.year == b.date.year && a.date.month == b.date.month &&
                          a.date.day == b.date.day)) &&
         a.name == b.name;
}

struct Reading {
  std::vector<platform::ScriptLine> lines;
  std::string error;
};

Reading ReadAll(platform::ScriptSource& source) {
  Reading reading;
  platform::ScriptLine line;
  while (source.next(line)) {
    reading.lines.push_back(line);
    if (reading.lines.size() > 100000) Fail("endless lines", "");
  }
  reading.error = source.error();
  return reading;
}

void CheckSame(const Reading& stream, const Reading& whole, const char* what) {
  if (stream.error != whole.error) {
    Fail(what, "refusals differ: '" + stream.error + "' and '" + whole.error + "'");
  }
  if (stream.lines.size() != whole.lines.size()) Fail(what, "line counts differ");
  for (size_t i = 0; i < stream.lines.size(); ++i) {
    if (!Same(stream.lines[i], whole.lines[i])) {
      Fail(what, "line " + std::to_string(whole.lines[i].line_number) + " differs");
    }
  }
}

// Hands text over in pieces of the sizes a small generator chooses.
class Pieces {
 public:
  Pieces(std::string_view text, uint8_t seed) : text_(text), state_(seed * 2654435761u + 1) {}
  size_t read(char* out, size_t size) {
    if (at_ >= text_.size()) return 0;
    state_ = state_ * 1103515245u + 12345u;
    size_t piece = 1 + (state_ >> 16) % 97;
    if ((state_ & 0x300) == 0) piece = 1;  // often byte by byte
    piece = std::min({piece, size, text_.size() - at_});
    std::memcpy(out, text_.data() + at_, piece);
    at_ += piece;
    return piece;
  }

 private:
  std::string_view text_;
  uint32_t state_;
  size_t at_ = 0;
};

std::unique_ptr<platform::ScriptReader> Stream(std::string_view text, uint8_t seed,
                                               std::shared_ptr<Pieces>* keep) {
  auto pieces = std::make_shared<Pieces>(text, seed);
  *keep = pieces;
  return platform::ScriptReader::open_stream(
      [pieces](char* out, size_t size) { return pieces->read(out, size); }, kName);
}

void CheckRefusalNamesALine(const std::string& error, int64_t lines) {
  if (error.empty()) return;
  const std::string prefix = std::string(kName) + ":";
  if (error.rfind(prefix, 0) != 0) Fail("refusal without the script's name", error);
  size_t at = prefix.size();
  int64_t number = 0;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9' && number <= lines) {
    number = number * 10 + (error[at++] - '0');
  }
  if (number < 1 || number > lines || error.compare(at, 2, ": ") != 0 ||
      error.size() <= at + 2 || error.find('\n') != std::string::npos) {
    Fail("refusal does not name a line of the script", error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  platform::ScriptReader whole_reader(text, kName);
  const Reading whole = ReadAll(whole_reader);
  std::shared_ptr<Pieces> keep;
  auto stream_reader = Stream(text, seed, &keep);
  const Reading stream = ReadAll(*stream_reader);
  CheckSame(stream, whole, "stream and text");
  if (stream_reader->lines_read() != whole_reader.lines_read() ||
      stream_reader->bytes_read() != whole_reader.bytes_read() ||
      stream_reader->last_at_ms() != whole_reader.last_at_ms()) {
    Fail("stream and text", "positions differ");
  }
  CheckRefusalNamesALine(stream.error, stream_reader->lines_read());

  // The whole text parsed at once agrees.
  auto parsed = platform::parse_script(text, kName);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    if (*message != whole.error) Fail("parse_script refuses otherwise", *message);
  } else {
    Reading all;
    all.lines = std::get<platform::Script>(parsed).lines;
    CheckSame(all, whole, "parse_script and text");
  }

  // The first pass's figures, then a second pass held to its bytes.
  auto first = Stream(text, static_cast<uint8_t>(seed + 1), &keep);
  const platform::ScriptCheck check = platform::check_script(*first);
  platform::ScriptReader whole_first(text, kName);
  const platform::ScriptCheck whole_check = platform::check_script(whole_first);
  if (check.error != whole_check.error || check.bytes != whole_check.bytes ||
      check.lines != whole_check.lines || check.commands != whole_check.commands ||
      check.polls != whole_check.polls || check.last_at_ms != whole_check.last_at_ms ||
      check.at_lines != whole_check.at_lines) {
    Fail("first pass figures differ", check.error);
  }
  if (check.error != whole.error) Fail("first pass refuses otherwise", check.error);
  if (check.error.empty()) {
    if (check.bytes > text.size()) Fail("checked more bytes than there are", "");
    auto second = Stream(text, static_cast<uint8_t>(seed + 2), &keep);
    second->limit_bytes(check.bytes);
    CheckSame(ReadAll(*second), whole, "second pass");
  }

  // An unfinished last line dropped: the text up to the last line break.
  if (!text.empty() && text.back() != '\n') {
    const size_t last_break = text.rfind('\n');
    const std::string_view finished =
        last_break == std::string_view::npos ? std::string_view() : text.substr(0, last_break + 1);
    auto dropping = Stream(text, static_cast<uint8_t>(seed + 3), &keep);
    dropping->drop_unfinished_last_line();
    platform::ScriptReader before(finished, kName);
    CheckSame(ReadAll(*dropping), ReadAll(before), "unfinished line dropped");
  }
  return 0;
}
