// Fuzz target: the window's settings file. Any text is either read as
// settings within their ranges or refused with one line naming a line of
// it ("FILE:LINE: what is wrong; using the default settings"), the
// defaults then in force; and settings written are read back as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "hosts/kit/settings.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "settings_fuzz: %s: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Lines as the reader counts them: a final line break ends the last line.
size_t LineCount(std::string_view text) {
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos) {
      ++lines;
      break;
    }
    at = newline + 1;
  }
  return lines;
}

// One line that shows as it is: no control bytes.
bool OneLine(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return !text.empty();
}

const std::string& FilePath() { return fuzz::scratch_path(); }

void WriteFile(std::string_view text) {
  std::FILE* file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr) Fail("cannot write the fuzz file", FilePath());
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    Fail("cannot write the fuzz file", FilePath());
  }
  std::fclose(file);
}

void CheckInRange(const platform::WindowSettings& settings) {
  if (settings.scale < 0 || settings.scale > platform::kLargestScale) {
    Fail("scale out of range", std::to_string(settings.scale));
  }
}

// Written whole, read back the same, and the text of the same settings
// every time.
void CheckReadBack(const platform::WindowSettings& settings) {
  std::string message;
  if (!platform::save_settings(FilePath(), settings, &message)) {
    Fail("settings not written", message);
  }
  const platform::WindowSettings back = platform::load_settings(FilePath(), &message);
  if (!message.empty()) Fail("written settings refused", message);
  if (!(back == settings)) Fail("settings read back differ", std::to_string(back.scale));
  const platform::SettingsParse again =
      platform::parse_settings(platform::format_settings(settings));
  if (again.bad_line != 0 || !(again.settings == settings)) {
    Fail("formatted settings do not parse back", again.problem);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::claim_scratch("settings_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::SettingsParse parse = platform::parse_settings(text);
  const size_t lines = LineCount(text);
  if (parse.bad_line == 0) {
    if (!parse.problem.empty()) Fail("good text with a problem", parse.problem);
    CheckInRange(parse.settings);
  } else {
    if (parse.bad_line < 0 || static_cast<size_t>(parse.bad_line) > lines) {
      Fail("bad line past the text", std::to_string(parse.bad_line));
    }
    if (!OneLine(parse.problem)) Fail("problem is not one line", parse.problem);
    if (!(parse.settings == platform::WindowSettings{})) {
      Fail("a refused file gives settings other than the defaults", parse.problem);
    }
  }

  // The same text as a file, as the program reads it at start.
  WriteFile(text);
  std::string message;
  const platform::WindowSettings loaded = platform::load_settings(FilePath(), &message);
  const std::string& path = FilePath();
  const std::string defaults = "; using the default settings";
  if (message.empty()) {
    if (parse.bad_line != 0 || !(loaded == parse.settings)) {
      Fail("the file reads otherwise than its text", parse.problem);
    }
  } else {
    if (!OneLine(message) || message.size() <= path.size() + defaults.size() ||
        message.compare(0, path.size() + 1, path + ":") != 0 ||
        message.compare(message.size() - defaults.size(), defaults.size(),
                        defaults) != 0) {
      Fail("refusal not as \"FILE:LINE: what; using the default settings\"", message);
    }
    if (!(loaded == platform::WindowSettings{})) Fail("refused file not the defaults", message);
    const std::string named = path + ":" + std::to_string(parse.bad_line) + ": ";
    if (parse.bad_line != 0 ? message.compare(0, named.size(), named) != 0
                            : size <= 4096) {
      Fail("refusal names another line", message);
    }
  }

  CheckReadBack(parse.settings);
  if (size > 0) {
    platform::WindowSettings chosen;
    chosen.scale = data[0] % (platform::kLargestScale + 1);
    chosen.fullscreen = (data[0] & 0x80) != 0;
    CheckReadBack(chosen);
  }
  return 0;
}
