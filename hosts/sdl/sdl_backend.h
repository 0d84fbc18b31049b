// The SDL2 backend: the screen in a window, scaled by a whole factor, with
// the pointer drawn over it at presentation; mouse, keys and window events
// as the PC services deliver them; the clock, console and signals of the
// POSIX host. Its parts: sdl_backend.cpp (the window and the services),
// sdl_events.cpp (input polls, events, idle rest), sdl_present.cpp
// (showing the picture), sdl_window_keys.cpp (the window's own keys:
// size, screenshots, paste, and the settings kept).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "hosts/kit/command_line.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/paste.h"
#include "hosts/kit/posix_host.h"
#include "hosts/kit/presentation.h"
#include "platform/raster.h"
#include "hosts/kit/scaled_output.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/view.h"
#include "hosts/kit/window_keys.h"

namespace platform {

class SdlBackend : public Backend, private WindowKeyActions {
 public:
  // Input polls without input or a change of the clock's second after
  // which a poll rests until the next input or the next second. Far more
  // than one round of the idle events of every task.
  static constexpr uint64_t kRestPolls = 1000;

  // The window opens at request.scale (0: the largest that fits), in full
  // screen when asked.
  explicit SdlBackend(const DisplayRequest& request = {},
                      KeptSettings kept = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Backend
  bool open_display() override;
  void close_display() override;
  void wait_retrace() override;
  bool mouse_present() override;
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  size_t key_bytes_buffered() override { return keys_.size(); }
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;
  bool end_requested() override;
  void draw_pointer_at(const MouseReading* reading) override;

  // For tests and tools.
  SDL_Window* window() const { return window_; }
  // The picture of the last presentation, pointer included: 640 x 480
  // ARGB pixels, top row first.
  const uint32_t* presented() const { return presentation_.pixels(); }
  uint64_t present_count() const { return presents_; }
  uint64_t rest_count() const { return rests_; }

 private:
  // sdl_backend.cpp
  bool start_video();
  void stop_video();
  void measure_window();
  void toggle_fullscreen() override;
  bool fullscreen() const;
  void fit_to_display();
  // sdl_window_keys.cpp
  void step_scale(int step) override;
  void screenshot(bool as_shown) override;
  void paste() override;
  void feed_paste();
  void window_resized();
  void show_title();
  void keep_settings() override;
  // sdl_events.cpp
  void poll();
  void take_events();
  static int event_added(void* backend, SDL_Event* event);
  void apply(const SDL_Event& event);
  void key_down(const SDL_KeyboardEvent& event);
  void text_typed(const char* utf8);
  void push_keys(const uint8_t* bytes, size_t count);
  void set_position(int x, int y);
  void rest(int64_t now);
  // sdl_present.cpp
  PointerLook current_pointer() const;
  bool picture_changed() const;
  void present();

  PosixHost host_;

  // Video and the window.
  DisplayRequest request_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  int window_w_ = kScreenColumns, window_h_ = kScreenRows;
  int output_w_ = kScreenColumns, output_h_ = kScreenRows;
  PictureFit fit_;

  // Presentation: the picture, its scaling into the window's surface, and
  // when the next frame may be shown.
  Presentation presentation_;
  ScaledOutput output_;
  int64_t frame_period_ns_ = 0;
  int64_t due_ns_ = 0;
  uint64_t presents_ = 0;

  // Whether SDL's queue may hold an event the polls have not taken: set
  // by an event watch whenever one is added (from any thread), and when
  // held mouse events are let go. Looking at the queue takes its lock, and
  // most polls find it empty.
  std::atomic<bool> events_pending_{true};
  bool watching_events_ = false;

  // Mouse: the device state, and whether a button change is waiting to be
  // read (later mouse events queue behind it, so no click is lost).
  MouseReading mouse_ = kMouseAtReset;
  bool hold_ = false;
  uint64_t hold_polls_ = 0;

  // Keyboard type-ahead, and whether the text the last key press types is
  // the program's (not when the press has a PC form of its own).
  KeyQueue keys_;
  bool text_wanted_ = true;

  // Idle rest.
  uint64_t idle_polls_ = 0;
  int64_t next_pump_ns_ = 0;
  int64_t last_second_ = 0;
  uint64_t rests_ = 0;

  bool closed_ = false;

  // The window's own keys: the largest scale the display holds for the
  // window with its frame, the scale the window has out of full screen,
  // the title shown, the paste being typed, and the settings last kept.
  int largest_scale_ = 1;
  int windowed_scale_ = 1;
  // The display's usable area, whether the window manager's frame has been
  // fitted in it yet, and whether the start's scale gives way to it.
  SDL_Rect usable_{0, 0, kScreenColumns, kScreenRows};
  bool frame_fitted_ = false;
  bool scale_gives_way_ = true;
  std::string title_;
  PasteFeed paste_;
  KeptSettings kept_;

  // Presenting waits for the program to read a new pointer state.
  PointerReadGate pointer_read_;

  // The pointer drawn instead of the device's while a script plays.
  bool pointer_given_ = false;
  MouseReading given_pointer_ = kMouseAtReset;
};

}  // namespace platform
