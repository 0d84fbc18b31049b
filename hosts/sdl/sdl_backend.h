// The SDL2 backend: the screen in a window, scaled by a whole factor, with
// the pointer drawn over it at presentation; mouse, keys and window events
// as the PC services deliver them; the clock and the console of the host.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/command_line.h"
#include "platform/raster.h"
#include "platform/frame.h"
#include "platform/view.h"

namespace platform {

class SdlBackend : public Backend {
 public:
  // Input polls without input or a change of the clock's second after
  // which a poll rests until the next input or the next second. Far more
  // than one round of the idle events of every task.
  static constexpr uint64_t kRestPolls = 1000;

  // The window opens at request.scale (0: the largest that fits), in full
  // screen when asked.
  explicit SdlBackend(const DisplayRequest& request = {});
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
  TimeOfDay time_of_day() override;
  CalendarDate date() override;
  void console_write(std::string_view text) override;
  bool end_requested() override;

  // For tests and tools.
  SDL_Window* window() const { return window_; }
  // The picture of the last presentation, pointer included: 640 x 480
  // ARGB pixels, top row first.
  const uint32_t* presented() const { return presented_.data(); }
  uint64_t present_count() const { return presents_; }
  uint64_t rest_count() const { return rests_; }

 private:
  struct PointerLook {
    bool shown = false;
    int16_t column = 0;
    int16_t row = 0;
    bool operator==(const PointerLook&) const = default;
  };

  bool start_video();
  void stop_video();
  void poll();
  void take_events();
  void apply(const SDL_Event& event);
  void push_keys(const uint8_t* bytes, size_t count);
  void set_position(int x, int y);
  void measure_window();
  void toggle_fullscreen();
  PointerLook pointer_look() const;
  bool picture_changed() const;
  void present();
  void rest(int64_t now);

  // Video and the window.
  DisplayRequest request_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  int window_w_ = kScreenColumns, window_h_ = kScreenRows;
  int output_w_ = kScreenColumns, output_h_ = kScreenRows;
  PictureFit fit_;

  // Presentation: the picture converted from colour indices (without the
  // pointer), what was last shown, and when the next frame may be shown.
  std::vector<uint32_t> frame_;
  std::vector<uint32_t> presented_;
  std::vector<uint32_t> scaled_row_;  // one picture row at the window's scale
  Rgb palette_[kPaletteSize] = {};
  FrameColours colours_ = {};  // palette_ as pixels
  bool frame_valid_ = false;
  bool force_present_ = false;
  uint64_t presented_generation_ = 0;
  PointerLook presented_pointer_;
  int64_t frame_period_ns_ = 0;
  int64_t due_ns_ = 0;
  uint64_t presents_ = 0;

  // Mouse: the device state, and whether a button change is waiting to be
  // read (later mouse events queue behind it, so no click is lost).
  MouseReading mouse_;
  bool hold_ = false;
  uint64_t hold_polls_ = 0;

  // Keyboard type-ahead and the modifiers of the last key press, which
  // decide whether the text it typed counts.
  static constexpr size_t kKeyCapacity = 4096;
  uint8_t keys_[kKeyCapacity] = {};
  size_t key_head_ = 0;
  size_t key_count_ = 0;
  uint16_t last_key_mod_ = 0;

  // Idle rest.
  uint64_t idle_polls_ = 0;
  int64_t next_pump_ns_ = 0;
  time_t last_second_ = 0;
  uint64_t rests_ = 0;

  bool closed_ = false;

  // The pointer state the program last read, and the polls since the
  // device changed from it.
  static constexpr int kUnreadPolls = 2;
  MouseReading read_by_program_;
  int unread_polls_ = 0;
};

}  // namespace platform
