// The Win32 backend: the screen in a native window, an 8-bit DIB section
// holding the colour indices with the 16-entry palette, scaled by GDI by a
// whole factor; mouse and keys from the window's messages; the local clock;
// the console on standard output; Ctrl+C and closing the window end the
// program through the abort path. The polls' policy and the window's keys
// are the windowed host's (hosts/kit/windowed_host.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/kit/command_line.h"
#include "hosts/kit/presentation.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/windowed_host.h"

namespace platform {

class Win32Backend : public WindowedHost {
 public:
  // The window starts as `request` says; changes of its scale or full
  // screen are written to the settings file `kept` names.
  explicit Win32Backend(const DisplayRequest& request = {}, KeptSettings kept = {});
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // Backend
  bool open_display() override;
  void close_display() override;
  bool mouse_present() override;
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;

  // For tests and tools.
  HWND window() const { return window_; }

 private:
  // WindowedHost
  bool window_open() const override { return window_ != nullptr; }
  void take_events(bool look) override;
  bool picture_changed() const override;
  void present() override;
  void wait_for_events(int ms) override;
  bool interrupted() const override;
  bool fullscreen() const override { return fullscreen_; }
  void toggle_fullscreen() override;
  int largest_window_scale() override;
  void set_window_scale(int scale) override;
  std::string clipboard_text() override;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  bool handle_key(UINT message, WPARAM wparam, LPARAM lparam);
  void measure_window();
  void show_title();
  void paint_whole(HDC target);
  // The window's outer size for a picture at `scale` with its frame at
  // the window's DPI, and the work area of the monitor it is on (both in
  // physical pixels: the program is per-monitor DPI aware).
  SIZE frame_size(int scale) const;
  RECT work_area() const;
  void follow_dpi(UINT dpi, const RECT& suggested);

  DisplayRequest request_;
  HWND window_ = nullptr;
  bool fullscreen_ = false;
  WINDOWPLACEMENT windowed_placement_{};
  bool timer_period_set_ = false;

  // The DIB section the window shows: 640 x 480 colour indices, top row
  // first, with the pointer drawn into it in two spare palette entries.
  HDC picture_dc_ = nullptr;
  HBITMAP picture_ = nullptr;
  HGDIOBJ picture_old_ = nullptr;
  uint8_t* bits_ = nullptr;
  std::unique_ptr<IndexedPresentation> presentation_;

  bool tracking_leave_ = false;
  bool sizing_ = false;  // the user is dragging the frame
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::wstring title_;
};

}  // namespace platform
