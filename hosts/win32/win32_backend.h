// The Win32 backend: the screen in a native window, an 8-bit DIB section
// holding the colour indices with the 16-entry palette, scaled by GDI by a
// whole factor; mouse and keys from the window's messages; the local clock;
// the console on standard output; Ctrl+C and closing the window end the
// program through the abort path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "hosts/kit/command_line.h"
#include "hosts/kit/host_keys.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/paste.h"
#include "hosts/kit/window_keys.h"
#include "hosts/kit/presentation.h"
#include "platform/raster.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/view.h"

namespace platform {

class Win32Backend : public Backend, private WindowKeyActions {
 public:
  // Input polls without input or a change of the clock's second after
  // which a poll rests until the next message or the next second. Far more
  // than one round of the idle events of every task.
  static constexpr uint64_t kRestPolls = 1000;

  // The window starts as `request` says; changes of its scale or full
  // screen are written to the settings file `kept` names.
  explicit Win32Backend(const DisplayRequest& request = {}, KeptSettings kept = {});
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // Backend
  bool open_display() override;
  void close_display() override;
  void wait_retrace() override;
  bool mouse_present() override;
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;
  bool end_requested() override;
  size_t key_bytes_buffered() override { return keys_.size(); }
  void draw_pointer_at(const MouseReading* reading) override;

  // For tests and tools.
  HWND window() const { return window_; }
  uint64_t present_count() const { return presents_; }
  uint64_t rest_count() const { return rests_; }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  bool handle_key(UINT message, WPARAM wparam, LPARAM lparam);
  void step_scale(int step) override;
  void screenshot(bool as_shown) override;
  void paste() override;
  void feed_paste();
  void poll();
  void take_messages();
  void set_buttons(uint16_t buttons);
  void set_position(int x, int y);
  void measure_window();
  void toggle_fullscreen() override;
  void keep_settings() override;
  PointerLook pointer_look() const;
  bool picture_changed() const;
  void present();
  void paint_whole(HDC target);
  void rest();

  DisplayRequest request_;
  HWND window_ = nullptr;
  int client_w_ = kScreenColumns, client_h_ = kScreenRows;
  PictureFit fit_;
  bool fullscreen_ = false;
  // The scale of the window when not full screen, and the settings last kept.
  int windowed_scale_ = 1;
  KeptSettings kept_;
  WINDOWPLACEMENT windowed_placement_{};
  bool timer_period_set_ = false;

  // The DIB section the window shows: 640 x 480 colour indices, top row
  // first, with the pointer drawn into it in two spare palette entries.
  HDC picture_dc_ = nullptr;
  HBITMAP picture_ = nullptr;
  HGDIOBJ picture_old_ = nullptr;
  uint8_t* bits_ = nullptr;
  std::unique_ptr<IndexedPresentation> presentation_;
  int64_t frame_period_ticks_ = 0;
  int64_t due_ticks_ = 0;
  uint64_t presents_ = 0;

  // The pointer a playing script hands the program, drawn in place of the
  // device's while it plays.
  bool pointer_given_ = false;
  MouseReading given_pointer_;

  // Mouse: the device state, and whether a button change is waiting to be
  // read (later messages wait behind it, so no click is lost).
  MouseReading mouse_;
  bool hold_ = false;
  uint64_t hold_polls_ = 0;
  bool tracking_leave_ = false;

  // Keyboard type-ahead, and the key and modifiers of the last press,
  // which decide whether the character it typed counts.
  KeyQueue keys_;
  PasteFeed paste_;
  HostKey last_key_ = HostKey::kNone;
  KeyModifiers last_modifiers_ = 0;

  // Idle rest.
  uint64_t idle_polls_ = 0;
  int64_t next_pump_ticks_ = 0;
  uint16_t last_second_ = 0xFFFF;
  uint64_t rests_ = 0;

  bool closed_ = false;

  // Presenting waits for the program to read a new pointer state.
  PointerReadGate pointer_read_;
};

}  // namespace platform
