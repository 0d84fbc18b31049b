// Screenshots of the desktop as a host shows it: where they go, what they
// are called, the picture at the screen's size or at the window's scale
// with the pointer, and writing it under a name no other file has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/raster.h"

namespace platform {

// The pictures folder named in a user-dirs.dirs text (XDG_PICTURES_DIR,
// absolute or "$HOME/..."); empty when the text names none.
std::string pictures_dir_from_user_dirs(std::string_view text,
                                        std::string_view home);

// Where screenshots go: $XDG_PICTURES_DIR when it is set and absolute, the
// folder user-dirs.dirs names for pictures ($XDG_CONFIG_HOME or
// ~/.config), ~/Pictures when that folder exists, else the working folder
// ("."). Any argument may be null.
std::string pictures_folder(const char* xdg_pictures_dir,
                            const char* xdg_config_home, const char* home);

// Where screenshots go on Windows: $XDG_PICTURES_DIR when it is set and
// absolute, %USERPROFILE%\\Pictures when that folder exists, else the
// working folder ("."). Either argument may be null.
std::string windows_pictures_folder(const char* xdg_pictures_dir,
                                    const char* user_profile);

// veltrin-YYYYMMDD-HHMMSS.png, and for a second shot in the same second
// (number 2, 3, ...) veltrin-YYYYMMDD-HHMMSS-2.png and so on.
std::string screenshot_name(const CalendarDate& date, const TimeOfDay& time,
                            int number);

// A colour-indexed picture ready to write.
struct ShotPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top row first
  std::vector<Rgb> palette;
};

// The 640 x 480 screen as it is, with its 16-colour palette.
ShotPicture screen_shot(const uint8_t* screen, const Rgb* palette);

// The screen at a whole scale (1 or more) as a window shows it, with the
// pointer drawn at device point (column, row) when shown. The pointer's
// two colours are entries of their own after the screen's 16, so they
// stay black and white whatever the screen's palette holds.
ShotPicture shown_shot(const uint8_t* screen, const Rgb* palette, int scale,
                       bool pointer_shown, int column, int row);

// Writes the picture into folder as screenshot_name(date, time, n) with the
// first n from 1 whose name is free, never overwriting a file, whole or not
// at all. True with *path set; false with one line for the user in *error.
bool save_screenshot(const std::string& folder, const CalendarDate& date,
                     const TimeOfDay& time, const ShotPicture& picture,
                     std::string* path, std::string* error);

// Saves the picture into the pictures folder the environment names
// (XDG_PICTURES_DIR, XDG_CONFIG_HOME, HOME; on Windows XDG_PICTURES_DIR,
// USERPROFILE) and returns the one line to
// tell the user: where it went, or why it was not saved.
std::string save_screenshot_for_user(const CalendarDate& date,
                                     const TimeOfDay& time,
                                     const ShotPicture& picture);

}  // namespace platform
