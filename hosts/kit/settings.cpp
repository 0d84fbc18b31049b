// Settings file: read leniently about blanks and comments, strictly about
// names and values, so a mistyped line is reported rather than ignored.
#include "hosts/kit/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/system_files.h"

namespace platform {
namespace {

// A settings file is a few lines; anything bigger is not one.
constexpr size_t kMaxSettingsBytes = 4096;

std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A comment starts at a '#' that begins the line or follows a blank, as
// in a replay script, so a value may carry its own note.
std::string_view without_comment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

WindowSettings starting_settings(const WindowSettings& file,
                                 const DisplayRequest& command_line) {
  WindowSettings start = file;
  if (command_line.scale != 0) start.scale = command_line.scale;
  if (command_line.fullscreen) start.fullscreen = true;
  return start;
}

std::string settings_path(const char* xdg_config_home, const char* home) {
  // Relative values are to be ignored, as the base directory rules say.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    return join_path(xdg_config_home, "veltrin/settings");
  }
  if (home != nullptr && home[0] != '\0') return join_path(home, ".config/veltrin/settings");
  return {};
}

std::string windows_settings_path(const char* xdg_config_home, const char* appdata) {
  if (windows_absolute_path(xdg_config_home)) {
    return windows_join(xdg_config_home, "veltrin/settings");
  }
  if (appdata == nullptr || appdata[0] == '\0') return {};
  return windows_join(appdata, "Veltrin/settings");
}

SettingsParse parse_settings(std::string_view text) {
  SettingsParse result;
  WindowSettings settings;
  bool seen_scale = false, seen_fullscreen = false;
  int line_number = 0;
  const auto bad = [&](std::string problem) {
    SettingsParse failed;
    failed.bad_line = line_number;
    failed.problem = std::move(problem);
    return failed;
  };
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = trim(without_comment(line));
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return bad("expected NAME = VALUE");
    const std::string_view name = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (name == "scale") {
      if (seen_scale) return bad("scale given twice");
      seen_scale = true;
      if (value == "auto") {
        settings.scale = 0;
        continue;
      }
      int scale = 0;
      const auto [rest, code] =
          std::from_chars(value.data(), value.data() + value.size(), scale);
      if (code != std::errc() || rest != value.data() + value.size() ||
          scale < 1 || scale > kLargestScale) {
        return bad("scale must be auto or 1 to " + std::to_string(kLargestScale));
      }
      settings.scale = scale;
    } else if (name == "fullscreen") {
      if (seen_fullscreen) return bad("fullscreen given twice");
      seen_fullscreen = true;
      if (value == "yes") {
        settings.fullscreen = true;
      } else if (value == "no") {
        settings.fullscreen = false;
      } else {
        return bad("fullscreen must be yes or no");
      }
    } else {
      return bad("unknown setting \"" + shown_word(name) + "\"");
    }
  }
  result.settings = settings;
  return result;
}

std::string format_settings(const WindowSettings& settings) {
  std::string text =
      "# Veltrin's window, rewritten whenever it changes.\n"
      "# scale: auto (the largest that fits) or 1 to " +
      std::to_string(kLargestScale) + "; fullscreen: yes or no.\n";
  text += "scale = ";
  text += settings.scale == 0 ? "auto" : std::to_string(settings.scale);
  text += "\nfullscreen = ";
  text += settings.fullscreen ? "yes" : "no";
  text += "\n";
  return text;
}

WindowSettings load_settings(const std::string& path, std::string* message) {
  if (message != nullptr) message->clear();
  if (path.empty()) return {};
  errno = 0;
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) {
    const int code = errno;
    if (code != ENOENT && message != nullptr) {
      *message = "cannot read " + path + ": " + std::strerror(code) +
                 "; using the default settings";
    }
    return {};
  }
  std::string text;
  char buffer[1024];
  size_t got = 0;
  bool too_long = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > kMaxSettingsBytes) {
      too_long = true;
      break;
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int code = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (failed) {
    if (message != nullptr) {
      *message = "cannot read " + path + ": " + std::strerror(code) +
                 "; using the default settings";
    }
    return {};
  }
  if (too_long) {
    if (message != nullptr) {
      *message = path + ": longer than " + std::to_string(kMaxSettingsBytes) +
                 " bytes; using the default settings";
    }
    return {};
  }
  const SettingsParse parse = parse_settings(text);
  if (parse.bad_line != 0) {
    if (message != nullptr) {
      *message = path + ":" + std::to_string(parse.bad_line) + ": " +
                 parse.problem + "; using the default settings";
    }
    return {};
  }
  return parse.settings;
}

bool save_settings(const std::string& path, const WindowSettings& settings,
                   std::string* message) {
  if (path.empty()) return true;  // nowhere to keep them: nothing to say
  const std::filesystem::path folder = file_path(path).parent_path();
  if (!folder.empty()) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
      if (message != nullptr) {
        *message = "cannot write " + path + ": " + code.message();
      }
      return false;
    }
  }
  return write_file_whole(path, format_settings(settings), message);
}

KeptSettings read_kept_settings(const DisplayRequest& command_line,
                                WindowSettings* start, std::string* message) {
  KeptSettings kept;
  const auto config = environment("XDG_CONFIG_HOME");
#ifdef _WIN32
  const auto appdata = environment("APPDATA");
  kept.path = windows_settings_path(config ? config->c_str() : nullptr,
                                    appdata ? appdata->c_str() : nullptr);
#else
  const auto home = environment("HOME");
  kept.path = settings_path(config ? config->c_str() : nullptr, home ? home->c_str() : nullptr);
#endif
  std::string problem;
  kept.settings = load_settings(kept.path, &problem);
  if (message != nullptr) message->clear();
  if (!problem.empty() && message != nullptr) *message = "veltrin: " + problem;
  kept.scale_from_file = command_line.scale == 0 && kept.settings.scale != 0;
  kept.scale_chosen = command_line.scale != 0 || kept.settings.scale != 0;
  if (start != nullptr) *start = starting_settings(kept.settings, command_line);
  return kept;
}

std::string keep_window_settings(KeptSettings* kept, const WindowSettings& now) {
  if (now == kept->settings || kept->path.empty()) return {};
  std::string message;
  if (!save_settings(kept->path, now, &message)) {
    return "veltrin: window settings not kept: " + message;
  }
  kept->settings = now;
  return {};
}

}  // namespace platform
