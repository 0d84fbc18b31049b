// The window's settings kept between runs: its scale and whether it is full
// screen, in a small text file of `name = value` lines.
#pragma once

#include <string>
#include <string_view>

#include "hosts/kit/command_line.h"

namespace platform {

// The settings are what the window is asked for at start: scale 0 (the
// largest that fits) or 1 to kLargestScale, and full screen or not.
using WindowSettings = DisplayRequest;

// What the window starts with: the command line's choices where it makes
// them (a scale, full screen), the file's for the rest.
WindowSettings starting_settings(const WindowSettings& file,
                                 const DisplayRequest& command_line);

// The settings file: $XDG_CONFIG_HOME/veltrin/settings when that is an
// absolute path, else $HOME/.config/veltrin/settings; empty when neither
// is known (nothing is then read or written). Either argument may be null.
std::string settings_path(const char* xdg_config_home, const char* home);

// The settings file on Windows: $XDG_CONFIG_HOME/veltrin/settings when that
// is set and absolute, else %APPDATA%\\Veltrin\\settings; empty when neither
// is known. Either argument may be null.
std::string windows_settings_path(const char* xdg_config_home, const char* appdata);

// A parse: the settings, or the defaults and the first bad line.
struct SettingsParse {
  WindowSettings settings;
  int bad_line = 0;  // 0 when the text is good
  std::string problem;
};
SettingsParse parse_settings(std::string_view text);

// The file's text for these settings; parse_settings gives them back.
std::string format_settings(const WindowSettings& settings);

// Reads the file. A missing one gives the defaults silently; an unreadable
// or malformed one gives the defaults and one line for the user in *message
// (naming the file, and for a malformed one its line).
WindowSettings load_settings(const std::string& path, std::string* message);

// Writes the file whole or not at all, making its folder when needed; false
// with one line for the user in *message.
bool save_settings(const std::string& path, const WindowSettings& settings,
                   std::string* message);

// The settings file of this user and what it held when the program
// started, which a host rewrites when the user changes the window.
struct KeptSettings {
  std::string path;         // empty: kept nowhere
  WindowSettings settings;  // as read (the defaults when there was none)
  // The start's scale came from the file, not the command line, so the
  // host holds it within what the display fits.
  bool scale_from_file = false;
  // The scale is one the user chose (--scale, a number in the file, the
  // size keys, resizing the window); until then it is kept as auto.
  bool scale_chosen = false;
};

// Reads the file the environment names (XDG_CONFIG_HOME, HOME; on Windows
// XDG_CONFIG_HOME, APPDATA) and gives
// what the window starts with in *start, the command line winning; a line
// for the user in *message when the file could not be used.
KeptSettings read_kept_settings(const DisplayRequest& command_line,
                                WindowSettings* start, std::string* message);

// After the user changed the window: writes `now` to the file when it
// differs from what the file was last known to hold. Returns the line to
// tell the user when it could not be written, else an empty one.
std::string keep_window_settings(KeptSettings* kept, const WindowSettings& now);

}  // namespace platform
