// Fuzz target: the replay script parser. Every input either parses into
// lines that the backend can carry out as they stand (pointer on the
// screen, known buttons, extended keys whole, a real time and date, times
// that never go back, a safe shot name) or is refused with one line
// "SCRIPT:LINE: what is wrong" naming a line of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "hosts/kit/script.h"
#include "platform/raster.h"

namespace {

constexpr std::string_view kName = "fuzz.txt";

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "script_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Lines as the parser counts them: one more than the line breaks, except
// that a final line break ends the last line rather than opening one.
size_t LineCount(std::string_view text) {
  size_t lines = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++lines;
    const size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;
    at = newline + 1;
  }
  return lines;
}

void CheckRefusal(std::string_view message, size_t lines) {
  if (message.substr(0, kName.size()) != kName ||
      message.size() <= kName.size() || message[kName.size()] != ':') {
    Fail("refusal does not start with the script name", message);
  }
  size_t at = kName.size() + 1;
  size_t number = 0;
  const size_t digits_from = at;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9') {
    number = number * 10 + static_cast<size_t>(message[at] - '0');
    if (number > lines) Fail("refusal names a line past the end", message);
    ++at;
  }
  if (at == digits_from || message[digits_from] == '0') {
    Fail("refusal has no line number", message);
  }
  if (message.substr(at, 2) != ": " || message.size() <= at + 2) {
    Fail("refusal has no \": what is wrong\"", message);
  }
  if (message.find('\n') != std::string_view::npos ||
      message.find('\0') != std::string_view::npos) {
    Fail("refusal is not one line", message);
  }
}

void CheckScript(const platform::Script& script, size_t lines) {
  int64_t previous = 0;
  uint64_t last_at = 0;
  for (const platform::ScriptLine& line : script.lines) {
    if (line.line_number <= previous ||
        static_cast<size_t>(line.line_number) > lines) {
      Fail("line numbers out of order", std::to_string(line.line_number));
    }
    previous = line.line_number;
    using Kind = platform::ScriptLine::Kind;
    switch (line.kind) {
      case Kind::kPointer:
        if (line.x < 0 || line.x >= platform::kScreenColumns || line.y < 1 ||
            line.y > platform::kScreenRows || (line.device_buttons & ~7u)) {
          Fail("pointer line off the screen or with unknown buttons",
               std::to_string(line.line_number));
        }
        break;
      case Kind::kKeys:
        if (line.bytes.empty()) {
          Fail("key line with no bytes", std::to_string(line.line_number));
        }
        // An extended key's 0 always has its code on the same line.
        for (size_t i = 0; i < line.bytes.size(); ++i) {
          if (line.bytes[i] != 0) continue;
          if (++i == line.bytes.size()) {
            Fail("key line ending in a lone 0",
                 std::to_string(line.line_number));
          }
        }
        break;
      case Kind::kAt:
        if (line.count < last_at) {
          Fail("at time going back", std::to_string(line.line_number));
        }
        last_at = line.count;
        break;
      case Kind::kClock:
        if (line.time.hour > 23 || line.time.minute > 59 ||
            line.time.second > 59 ||
            (line.has_date &&
             (line.date.month < 1 || line.date.month > 12 ||
              line.date.day < 1 || line.date.day > 31))) {
          Fail("clock line out of range", std::to_string(line.line_number));
        }
        break;
      case Kind::kShot:
        if (line.name.empty() || line.name[0] == '.' ||
            line.name.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                "0123456789-_.") != std::string::npos) {
          Fail("shot name that is not a plain file name", line.name);
        }
        break;
      case Kind::kRun:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = platform::parse_script(text, kName);
  // A byte-order mark at the start is not part of the text's lines.
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  const size_t lines = LineCount(body);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    CheckRefusal(*message, lines);
  } else {
    CheckScript(std::get<platform::Script>(parsed), lines);
  }
  return 0;
}
