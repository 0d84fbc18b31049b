// The SDL2 backend: the screen in a window, scaled by a whole factor, with
// the pointer drawn over it at presentation; mouse, keys and window events
// as SDL delivers them; the clock, console and signals of the POSIX host.
// The polls' policy and the window's keys are the windowed host's
// (hosts/kit/windowed_host.h). Its parts: sdl_backend.cpp (the window and
// the services), sdl_events.cpp (SDL's events), sdl_present.cpp (showing
// the picture), sdl_window_keys.cpp (the window's size, title and
// clipboard).
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "hosts/kit/command_line.h"
#include "hosts/kit/posix_host.h"
#include "hosts/kit/presentation.h"
#include "hosts/kit/scaled_output.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/windowed_host.h"
#include "platform/raster.h"

namespace platform {

class SdlBackend : public WindowedHost {
 public:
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
  bool mouse_present() override;
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;

  // For tests and tools.
  SDL_Window* window() const { return window_; }
  // The picture of the last presentation, pointer included: 640 x 480
  // ARGB pixels, top row first.
  const uint32_t* presented() const { return presentation_.pixels(); }

 private:
  // WindowedHost
  bool window_open() const override { return window_ != nullptr; }
  void take_events(bool look) override;
  bool picture_changed() const override;
  void present() override;
  void wait_for_events(int ms) override;
  bool interrupted() const override { return host_.signalled(); }
  bool fullscreen() const override;
  void toggle_fullscreen() override;
  int largest_window_scale() override { return largest_scale_; }
  void set_window_scale(int scale) override;
  std::string clipboard_text() override;
  void mouse_let_go() override { events_pending_.store(true); }
  void mouse_was_read(const MouseReading& reading) override;
  void key_was_read() override;
  void keys_were_pushed(size_t count) override;

  // sdl_backend.cpp
  bool start_video();
  void stop_video();
  void measure_window();
  void fit_to_display();
  // sdl_window_keys.cpp
  void show_title();
  // sdl_events.cpp
  static int event_added(void* backend, SDL_Event* event);
  void apply(const SDL_Event& event);
  void key_down(const SDL_KeyboardEvent& event);

  PosixHost host_;

  // Video and the window.
  DisplayRequest request_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;

  // Presentation: the picture and its scaling into the window's surface.
  Presentation presentation_;
  ScaledOutput output_;

  // Whether SDL's queue may hold an event the polls have not taken: set
  // by an event watch whenever one is added (from any thread), and when
  // held mouse events are let go. Looking at the queue takes its lock, and
  // most polls find it empty.
  std::atomic<bool> events_pending_{true};
  bool watching_events_ = false;

  // The largest scale the display holds for the window with its frame,
  // and the title shown.
  int largest_scale_ = 1;
  // The display's usable area, whether the window manager's frame has been
  // fitted in it yet, and whether the start's scale gives way to it.
  SDL_Rect usable_{0, 0, kScreenColumns, kScreenRows};
  bool frame_fitted_ = false;
  bool scale_gives_way_ = true;
  std::string title_;
};

}  // namespace platform
