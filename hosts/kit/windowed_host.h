// A windowed host, written once: what the SDL and the Win32 window do the
// same way. Its input polls take the window's events, a button change
// holding the mouse events behind it until the program has read it; the
// picture is presented at a poll when something changed and a frame has
// passed; an untouched desktop rests until the next input or the next
// second. It keeps the type-ahead, the paste being typed, the pointer a
// playing script hands in, and answers the window's own keys (full screen,
// size, screenshots, paste) and keeps their settings. A host fills in the
// protected interface below: its events, its present, its window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/kit/host_keys.h"
#include "hosts/kit/key_queue.h"
#include "hosts/kit/paste.h"
#include "hosts/kit/presentation.h"
#include "hosts/kit/settings.h"
#include "hosts/kit/view.h"
#include "hosts/kit/window_keys.h"
#include "platform/backend.h"

namespace platform {

// Input polls without input or a change of the clock's second after which
// a poll rests until the next input or the next second. Far more than one
// round of the idle events of every task. (The browser has its own count.)
inline constexpr uint64_t kRestPolls = 1000;

class WindowedHost : public Backend, private WindowKeyActions {
 public:
  // How an idle poll waits: the program's own rests until the next input
  // or the next second; the benchmarks compare it with a poll that never
  // blocks and one that waits up to 1 ms whenever no key is waiting.
  enum class IdleWait : uint8_t { kRest, kNeverBlock, kWait1Ms };

  // Backend: the input polls, and the picture's pace.
  void wait_retrace() override;
  MouseReading read_mouse() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  size_t key_bytes_buffered() override { return keys_.size(); }
  bool end_requested() override;
  void draw_pointer_at(const MouseReading* reading) override;

  // A long resume's progress in thousandths, shown over a black picture
  // in place of the screen (which the resume draws unseen) and presented
  // at once; -1: gone, the next poll shows the screen again.
  void show_progress(int permille);

  // For tests and tools.
  uint64_t present_count() const { return presents_; }
  uint64_t rest_count() const { return rests_; }

 protected:
  WindowedHost(KeptSettings kept, IdleWait idle_wait = IdleWait::kRest);
  ~WindowedHost() override = default;

  // ---- What a host fills in.
  virtual bool window_open() const = 0;
  // Takes what the window system queued; `look` is true at most every half
  // millisecond, when the host may also ask the window system for more.
  virtual void take_events(bool look) = 0;
  // True when present() would show something new.
  virtual bool picture_changed() const = 0;
  // Shows the picture and its pointer (current_pointer()); then calls
  // frame_shown().
  virtual void present() = 0;
  // Waits up to `ms` for the window system's next event or a wake-up.
  virtual void wait_for_events(int ms) = 0;
  // A request to end from outside the window (a signal, the console).
  virtual bool interrupted() const = 0;
  // The window: full screen, its size at a whole scale, the largest scale
  // the display holds for it, and the clipboard's text (empty: none).
  virtual bool fullscreen() const = 0;
  virtual void toggle_fullscreen() override = 0;
  virtual int largest_window_scale() = 0;
  virtual void set_window_scale(int scale) = 0;
  virtual std::string clipboard_text() = 0;
  // Hooks: the mouse events held behind a button change are let go; a key
  // byte or a mouse reading was read, keys were pushed (for a trace).
  virtual void mouse_let_go() {}
  virtual void mouse_was_read(const MouseReading& /*reading*/) {}
  virtual void key_was_read() {}
  virtual void keys_were_pushed(size_t /*count*/) {}

  // ---- What a host calls.
  // The window's output measured anew: points of w x h, output pixels of
  // output_w x output_h (they differ on high-density displays).
  void set_window_measure(int w, int h, int output_w, int output_h);
  const PictureFit& fit() const { return fit_; }
  int output_width() const { return output_w_; }
  int output_height() const { return output_h_; }
  // The pointer at window point (x, y); the buttons now held.
  void set_position(int x, int y);
  void set_buttons(uint16_t buttons);
  uint16_t buttons() const { return mouse_.buttons; }
  bool holding() const { return hold_; }
  // A key pressed in the window (repeat: held down): the window's own keys
  // are answered, others typed. Text the press types follows in
  // text_typed(), and counts only when the press types text of its own.
  void key_down(HostKey key, KeyModifiers modifiers, bool repeat);
  void text_typed(std::string_view utf8);
  void push_keys(const uint8_t* bytes, size_t count);
  // The user asked to close the window.
  void window_closed() { closed_ = true; }
  // Something happened: the next polls are not idle.
  void not_idle() { idle_polls_ = 0; }
  // The pointer as presented: the script's while one plays, else the
  // device's, shown while the mouse service shows it and the real pointer
  // is over the window.
  PointerLook current_pointer() const;
  void set_pointer_outside(bool outside) {
    pointer_outside_ = outside;
    not_idle();
  }
  // What present() shows in place of the screen while a resume runs.
  const ProgressLook& progress_look() const { return progress_; }
  // Frames are shown at most once per `period_ns`.
  void set_frame_period(int64_t period_ns) { frame_period_ns_ = period_ns; }
  int64_t frame_period_ns() const { return frame_period_ns_; }
  void frame_shown();
  // The window was opened: the next poll looks at once, shows at once.
  void window_opened();
  // The window's scale out of full screen: set at start, changed by the
  // size keys; the user resized it by its frame.
  void set_windowed_scale(int scale) { windowed_scale_ = scale; }
  int windowed_scale() const { return windowed_scale_; }
  const KeptSettings& kept_settings() const { return kept_; }
  void window_resized();
  // The host sized the window for this scale itself: the sizes it passes
  // on the way there (the window system's own, leaving full screen) are
  // no choice of the user's.
  void awaiting_window_scale(int scale) { awaited_scale_ = scale; }
  // Writes the window's scale and full screen to the settings file when
  // they differ from what it holds.
  void keep_settings() override;
  void answer(WindowKey key) { answer_window_key(key, *this); }

  static int64_t monotonic_ns();

 private:
  void poll();
  void rest(int64_t now);
  void feed_paste();
  void step_scale(int step) override;
  void screenshot(bool as_shown) override;
  void paste() override;

  IdleWait idle_wait_;
  KeptSettings kept_;
  int windowed_scale_ = 1;
  int awaited_scale_ = 0;

  // The window's measure and the picture's place in it.
  int window_w_ = kScreenColumns, window_h_ = kScreenRows;
  int output_w_ = kScreenColumns, output_h_ = kScreenRows;
  PictureFit fit_;

  // When the next frame may be shown.
  int64_t frame_period_ns_ = 0;
  int64_t due_ns_ = 0;
  uint64_t presents_ = 0;

  // Mouse: the device state, and whether a button change is waiting to be
  // read (later mouse events queue behind it, so no click is lost).
  MouseReading mouse_ = kMouseAtReset;
  bool hold_ = false;
  uint64_t hold_polls_ = 0;
  // Presenting waits for the program to read a new pointer state.
  PointerReadGate pointer_read_;
  // The pointer drawn instead of the device's while a script plays.
  bool pointer_given_ = false;
  bool pointer_outside_ = false;
  MouseReading given_pointer_ = kMouseAtReset;

  // Keyboard type-ahead, whether the text the last key press types is the
  // program's (not when the press has a PC form of its own), and the paste
  // being typed.
  KeyQueue keys_;
  bool text_wanted_ = true;
  PasteFeed paste_;

  // Idle rest.
  uint64_t idle_polls_ = 0;
  int64_t next_look_ns_ = 0;
  int64_t last_second_ = -1;
  uint64_t rests_ = 0;

  ProgressLook progress_;
  bool closed_ = false;
};

}  // namespace platform
