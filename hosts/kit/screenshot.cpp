// Screenshots: the folder, the name, the picture and the whole-or-nothing
// write under a free name.
#include "hosts/kit/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/png.h"
#include "hosts/kit/recorder.h"
#include "hosts/kit/system_files.h"
#include "hosts/kit/view.h"

namespace platform {
namespace {

// Enough for any burst of shots within one second.
constexpr int kMaxNumber = 999;

std::string join(std::string_view folder, std::string_view name) {
#ifdef _WIN32
  return windows_join(folder, name);
#else
  return join_path(folder, name);
#endif
}

bool is_folder(const std::string& path) {
  std::error_code code;
  return std::filesystem::is_directory(file_path(path), code);
}

std::string read_small_file(const std::string& path) {
  std::string text;
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t got = 0;
  while (text.size() < 65536 && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

}  // namespace

std::string pictures_dir_from_user_dirs(std::string_view text,
                                        std::string_view home) {
  std::string found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    // The value up to its closing quote; the format escapes \" and \\.
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    if (!closed) continue;
    constexpr std::string_view kHome = "$HOME";
    std::string path;
    if (value.compare(0, kHome.size(), kHome) == 0 &&
        (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      if (home.empty()) continue;
      path = std::string(home) + value.substr(kHome.size());
    } else if (!value.empty() && value.front() == '/') {
      path = value;
    } else {
      continue;  // neither form the file may use
    }
    found = path;  // the last one counts
  }
  return found;
}

std::string pictures_folder(const char* xdg_pictures_dir,
                            const char* xdg_config_home, const char* home) {
  if (xdg_pictures_dir != nullptr && xdg_pictures_dir[0] == '/') {
    return xdg_pictures_dir;
  }
  const std::string home_dir = home != nullptr ? home : "";
  std::string config;
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    config = xdg_config_home;
  } else if (!home_dir.empty()) {
    config = join(home_dir, ".config");
  }
  if (!config.empty()) {
    std::string named =
        pictures_dir_from_user_dirs(read_small_file(join(config, "user-dirs.dirs")),
                                    home_dir);
    if (!named.empty()) return named;
  }
  if (!home_dir.empty()) {
    std::string pictures = join(home_dir, "Pictures");
    if (is_folder(pictures)) return pictures;
  }
  return ".";
}

std::string windows_pictures_folder(const char* xdg_pictures_dir,
                                    const char* user_profile) {
  if (windows_absolute_path(xdg_pictures_dir)) return xdg_pictures_dir;
  if (user_profile != nullptr && user_profile[0] != '\0') {
    const std::string pictures = windows_join(user_profile, "Pictures");
    if (is_folder(pictures)) return pictures;
  }
  return ".";
}

std::string screenshot_name(const CalendarDate& date, const TimeOfDay& time,
                            int number) {
  char name[64];
  if (number <= 1) {
    std::snprintf(name, sizeof name, "veltrin-%04u%02u%02u-%02u%02u%02u.png",
                  unsigned{date.year}, unsigned{date.month}, unsigned{date.day},
                  unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
  } else {
    std::snprintf(name, sizeof name, "veltrin-%04u%02u%02u-%02u%02u%02u-%d.png",
                  unsigned{date.year}, unsigned{date.month}, unsigned{date.day},
                  unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second},
                  number);
  }
  return name;
}

ShotPicture screen_shot(const uint8_t* screen, const Rgb* palette) {
  ShotPicture shot;
  shot.width = kScreenColumns;
  shot.height = kScreenRows;
  shot.pixels.assign(screen, screen + kScreenColumns * kScreenRows);
  for (auto& pixel : shot.pixels) pixel &= 0x0F;
  shot.palette.assign(palette, palette + kPaletteSize);
  return shot;
}

ShotPicture shown_shot(const uint8_t* screen, const Rgb* palette, int scale,
                       bool pointer_shown, int column, int row) {
  constexpr uint8_t kOutlineIndex = kPaletteSize;
  constexpr uint8_t kFillIndex = kPaletteSize + 1;
  scale = std::max(scale, 1);
  ShotPicture shot;
  shot.width = kScreenColumns * scale;
  shot.height = kScreenRows * scale;
  shot.palette.assign(palette, palette + kPaletteSize);
  shot.palette.push_back({0, 0, 0});
  shot.palette.push_back({255, 255, 255});

  // The pointer over the 640 x 480 picture first, then everything scaled,
  // as a window presents it.
  std::vector<uint8_t> shown(screen, screen + kScreenColumns * kScreenRows);
  for (auto& pixel : shown) pixel &= 0x0F;
  if (pointer_shown) {
    draw_pointer_indices(shown.data(), column, row, kOutlineIndex, kFillIndex);
  }
  shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
  for (int y = 0; y < kScreenRows; ++y) {
    uint8_t* out = shot.pixels.data() + static_cast<size_t>(y) * scale * shot.width;
    for (int x = 0; x < kScreenColumns; ++x) {
      std::fill_n(out + x * scale, scale, shown[y * kScreenColumns + x]);
    }
    for (int copy = 1; copy < scale; ++copy) {
      std::copy_n(out, shot.width, out + static_cast<size_t>(copy) * shot.width);
    }
  }
  return shot;
}

bool save_screenshot(const std::string& folder, const CalendarDate& date,
                     const TimeOfDay& time, const ShotPicture& picture,
                     std::string* path, std::string* error) {
  // The picture is written once, to a temporary file, which then takes the
  // first free name.
  const std::string first = join(folder, screenshot_name(date, time, 1));
  PendingFile pending(first);
  if (!pending.open(error)) return false;
  std::string problem;
  if (!write_indexed_png_to(pending.file(), picture.pixels.data(), picture.width,
                            picture.height, picture.palette.data(),
                            static_cast<int>(picture.palette.size()), &problem)) {
    if (error != nullptr) *error = "cannot write " + first + ": " + problem;
    return false;
  }
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string target = join(folder, screenshot_name(date, time, number));
    bool exists = false;
    if (pending.commit_to(target, false, &exists, error)) {
      if (path != nullptr) *path = target;
      return true;
    }
    if (!exists) return false;
  }
  pending.discard();
  if (error != nullptr) {
    *error = "cannot write " + first + ": " + std::to_string(kMaxNumber) +
             " screenshots of this second are there already";
  }
  return false;
}

std::string save_screenshot_for_user(const CalendarDate& date,
                                     const TimeOfDay& time,
                                     const ShotPicture& picture) {
  // The recording shows what the user saw, saved here or not.
  note_screenshot_taken();
  // The environment as the system hands it over (wide on Windows, so a
  // profile named outside the ANSI code page arrives whole), in UTF-8.
  const auto text = [](const std::optional<std::string>& value) {
    return value ? value->c_str() : nullptr;
  };
  const auto pictures = environment("XDG_PICTURES_DIR");
#ifdef _WIN32
  const auto profile = environment("USERPROFILE");
  std::string folder = windows_pictures_folder(text(pictures), text(profile));
  const char* home = text(profile);
#else
  const auto config = environment("XDG_CONFIG_HOME");
  const auto home_value = environment("HOME");
  std::string folder = pictures_folder(text(pictures), text(config), text(home_value));
  const char* home = text(home_value);
#endif
  // The working folder is named in full, so the user can find the file; a
  // program started from a menu works in "/", which the user cannot write,
  // and then the home folder takes the shot.
  std::string fallback;
  if (folder == ".") {
    std::error_code code;
    const std::filesystem::path here = std::filesystem::current_path(code);
    if (!code) folder = path_text(here);
    if (home != nullptr && home[0] != '\0' && folder != home) fallback = home;
  }
  std::string path, error;
  if (save_screenshot(folder, date, time, picture, &path, &error)) {
    return "veltrin: screenshot saved as " + path;
  }
  std::string second;
  if (!fallback.empty() && save_screenshot(fallback, date, time, picture, &path, &second)) {
    return "veltrin: screenshot saved as " + path + " (not in the working folder: " + error + ")";
  }
  return "veltrin: screenshot not saved: " + error;
}

}  // namespace platform
