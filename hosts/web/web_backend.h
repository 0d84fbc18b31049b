// The browser backend: the screen on a page's canvas (which the page places
// and scales), the pointer on an overlay canvas above it; Pointer Events,
// keys and the page's scripts queued by the page and taken at the program's
// input polls; the browser's local clock; the console
// in the page. The program keeps its own blocking loop: a poll gives the
// browser control (ASYNCIFY) now and then, and rests when nothing happens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/web/web_script.h"
#include "platform/backend.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/presentation.h"
#include "platform/raster.h"
#include "hosts/kit/view.h"

namespace platform {

class WebBackend : public Backend {
 public:
  // A busy program still gives the browser control this often.
  static constexpr double kSliceMs = 8.0;
  // Input polls without input after which a poll rests until the next
  // event or the next second. A main-loop pass is two polls and gives one
  // task its idle event, so these are two rounds of all eight tasks (the
  // Clock sees the new second in the first); more would only cost a longer
  // wasm run at every tick of the Clock and every pointer move.
  static constexpr uint64_t kIdlePollsToRest = 32;

  WebBackend();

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

  // After the program has ended: shows the farewell, waits until the page
  // asks to start again, and puts the input state back for the next run.
  void farewell_and_wait();

  // The page's session controls (Start afresh, a recording to play) end a
  // run at the page's request; the next one starts at once.
  bool run_end_asked() const { return run_end_asked_; }
  // Puts the input state back for the next run.
  void clear_input();
  // The pointer where a resumed session left it, the buttons as they are.
  void place_pointer(const MouseReading& reading);
  // A recording plays: its player paces it, and no poll rests meanwhile.
  void set_playing(bool playing) { playing_ = playing; }

  // The browser's steady clock in ms as last looked at: at each yield, at a
  // poll after the program drew, and every 16 polls. Reading it costs a
  // call out of the module, which an idle stretch's thousand polls would
  // pay a thousand times a second.
  double steady_ms() const { return steady_ms_; }
  // Looks at the clock now.
  double steady_ms_now();

 private:
  void poll(bool pointer_read);
  // Tells the page when the program starts or stops waiting for a key
  // without reading the pointer.
  void note_key_wait(bool pointer_read);
  // Presents what changed, gives the browser control (for ms, or until the
  // next page event when resting), then takes what the page queued.
  void yield(bool rest);
  void take_events();
  void push_keys(const uint8_t* bytes, size_t count);
  void feed_text();
  void push_pointer(MouseReading reading);
  void present();
  PointerLook pointer() const;
  bool picture_changed() const;
  // Script lines that are due at this poll; finishes and reports scripts.
  void step_script(bool pointer_read);
  void finish_script(const std::string& error);

  bool display_open_ = false;

  // Presentation: the picture without the pointer (which the page shows
  // on a canvas of its own), converted straight into the canvas's byte
  // order (R, G, B, A), which the page reads; and where its pointer is.
  Presentation presentation_{PresentationForm{false, PixelLayout::kRgbaBytes}};
  PointerLook shown_pointer_;
  bool pointer_valid_ = false;
  // While a recording plays, the pointer shown is the one it gives.
  bool pointer_given_ = false;
  MouseReading given_pointer_{};
  bool run_end_asked_ = false;
  bool playing_ = false;

  // Mouse: the device state and the pointer changes waiting to be read.
  // Changes of position alone are merged; each button change is read once.
  // The queues here are vectors: they stay short, and a deque's code is a
  // large part of a program the browser downloads.
  MouseReading mouse_;
  std::vector<MouseReading> pointer_queue_;

  // Keyboard type-ahead, and typed text waiting for room in it, last byte
  // first, so that it is fed from the back.
  KeyQueue keys_;
  std::vector<uint8_t> text_keys_;

  // Clock: fixed by a script's clock line, else the browser's.
  bool clock_fixed_ = false;
  TimeOfDay fixed_time_{};
  CalendarDate fixed_date_{};

  // Yielding and resting.
  // Key polls since the last pointer read; past kKeyWaitPolls the page
  // has been told the program waits for a key. Fewer than the polls to a
  // rest, so that the page hears of it before the program rests.
  static constexpr uint32_t kKeyWaitPolls = 24;
  static_assert(kKeyWaitPolls < kIdlePollsToRest);
  uint32_t key_polls_ = 0;
  bool key_wait_told_ = false;

  uint64_t polls_ = 0;
  uint64_t idle_polls_ = 0;
  double last_yield_ms_ = 0;
  double steady_ms_ = 0;
  uint64_t generation_looked_ = 0;  // the picture's, at the last look
  bool yield_soon_ = false;
  // The desktop's first frame is shown at its main loop's first pass, not
  // after the idle polls that lead to a rest.
  bool first_frame_due_ = false;

  // Scripts from the page, run one at a time.
  std::vector<WebScriptRequest> scripts_;
  WebScriptRun run_;
  int run_id_ = 0;
  bool script_active_ = false;

  std::string text_;  // a page event's text, reused
};

}  // namespace platform
