// The windowed host's input polls, its idle rest and the window's own keys.
#include "hosts/kit/windowed_host.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "hosts/kit/console_line.h"
#include "hosts/kit/screenshot.h"
#include "hosts/kit/window_size.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerS = 1000 * kNsPerMs;

// The window system's queue is looked at, and the clock read, at most this
// often: each look is a call into the system and the loop polls far more
// often.
constexpr int64_t kLookIntervalNs = kNsPerMs / 2;

// The wall clock, for the second the desktop's clock shows.
int64_t wall_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WindowedHost::WindowedHost(KeptSettings kept, IdleWait idle_wait)
    : idle_wait_(idle_wait), kept_(std::move(kept)) {}

int64_t WindowedHost::monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WindowedHost::wait_retrace() {
  if (!window_open()) return;
  // Frames are shown at the polls; the next one is due at due_ns_. When it
  // is already due, the retrace is now: what is drawn next shows at once.
  const int64_t now = monotonic_ns();
  if (now < due_ns_) std::this_thread::sleep_for(std::chrono::nanoseconds(due_ns_ - now));
}

MouseReading WindowedHost::read_mouse() {
  poll();
  if (hold_) {
    hold_ = false;  // the waiting button change has now been seen
    mouse_let_go();
  }
  pointer_read_.read(mouse_);
  mouse_was_read(mouse_);
  return mouse_;
}

bool WindowedHost::key_waiting() {
  poll();
  return !keys_.empty();
}

uint8_t WindowedHost::read_key_byte() {
  if (keys_.empty()) return 0;
  const uint8_t byte = keys_.pop();
  idle_polls_ = 0;  // the program acts on the key: not idle yet
  key_was_read();
  return byte;
}

bool WindowedHost::end_requested() { return closed_ || interrupted(); }

void WindowedHost::draw_pointer_at(const MouseReading* reading) {
  pointer_given_ = reading != nullptr;
  if (reading != nullptr) given_pointer_ = *reading;
}

void WindowedHost::show_progress(int permille) {
  progress_ = permille < 0 ? ProgressLook{} : ProgressLook{true, permille};
  not_idle();
  if (!window_open() || !progress_.shown) return;
  // Nobody polls while a resume runs: the window's events are taken here,
  // so it answers (and its keys wait as type-ahead), and shown.
  take_events(true);
  if (window_open()) present();
}

PointerLook WindowedHost::current_pointer() const {
  if (pointer_given_) return pointer_look(given_pointer_, mouse_level());
  PointerLook look = pointer_look(mouse_, mouse_level());
  if (pointer_outside_) look = PointerLook{};
  return look;
}

void WindowedHost::poll() {
  if (!window_open()) return;
  const int64_t now = monotonic_ns();
  // Nobody reads the mouse while a dialogue waits for a key; after that
  // long a waiting button change no longer holds the mouse events back.
  if (hold_ && ++hold_polls_ > kRestPolls) {
    hold_ = false;
    mouse_let_go();
  }
  const bool look = now >= next_look_ns_;
  if (look) {
    next_look_ns_ = now + kLookIntervalNs;
    const int64_t second = wall_ns() / kNsPerS;
    if (second != last_second_) {
      last_second_ = second;
      idle_polls_ = 0;
    }
  }
  take_events(look);
  if (!window_open()) return;
  feed_paste();
  if (!pointer_read_.holds(mouse_) && picture_changed() && now >= due_ns_) present();
  switch (idle_wait_) {
    case IdleWait::kNeverBlock:
      return;
    case IdleWait::kWait1Ms:
      if (keys_.empty() && !end_requested()) {
        wait_for_events(1);
        next_look_ns_ = 0;
      }
      return;
    case IdleWait::kRest:
      if (++idle_polls_ >= kRestPolls && keys_.empty() && !end_requested()) {
        rest(monotonic_ns());
      }
      return;
  }
}

void WindowedHost::rest(int64_t now) {
  // Nothing the program shows can change before the next input or the
  // next second of the clock; a picture still waiting for its frame wakes
  // the rest earlier.
  int64_t wake = now + (kNsPerS - wall_ns() % kNsPerS);
  if (picture_changed()) wake = std::min(wake, due_ns_);
  const int64_t ms = (wake - now + kNsPerMs - 1) / kNsPerMs;
  wait_for_events(static_cast<int>(std::clamp<int64_t>(ms, 1, 1000)));
  idle_polls_ = 0;
  next_look_ns_ = 0;  // what woke the rest is taken at once
  ++rests_;
}

void WindowedHost::frame_shown() {
  due_ns_ = monotonic_ns() + frame_period_ns_;
  ++presents_;
}

void WindowedHost::window_opened() {
  due_ns_ = 0;
  idle_polls_ = 0;
  next_look_ns_ = 0;
}

void WindowedHost::set_window_measure(int w, int h, int output_w, int output_h) {
  window_w_ = w;
  window_h_ = h;
  output_w_ = output_w;
  output_h_ = output_h;
  fit_ = fit_picture(output_w, output_h);
}

void WindowedHost::set_position(int x, int y) {
  const DevicePoint p =
      device_point(fit_, window_w_, window_h_, output_w_, output_h_, x, y);
  mouse_.column = p.column;
  mouse_.row = p.row;
}

void WindowedHost::set_buttons(uint16_t buttons) {
  if (buttons == mouse_.buttons) return;
  mouse_.buttons = buttons;
  hold_ = true;
  hold_polls_ = 0;
}

void WindowedHost::key_down(HostKey key, KeyModifiers modifiers, bool repeat) {
  text_wanted_ = host_key_types_text(key, modifiers);
  if (const WindowKey own = window_key(key, modifiers); own != WindowKey::kNone) {
    text_wanted_ = false;  // nor any text the press may type
    if (!repeat) answer(own);
    return;
  }
  const KeyBytes bytes = host_key_bytes(key, modifiers);
  push_keys(bytes.bytes, bytes.count);
}

void WindowedHost::text_typed(std::string_view utf8) {
  if (!text_wanted_) return;
  // A window system hands over a few characters at a time; Latin-1 takes
  // no more bytes than UTF-8.
  uint8_t bytes[64];
  const TypedText typed = latin1_from_utf8(utf8, bytes, sizeof bytes);
  push_keys(bytes, typed.written);
}

void WindowedHost::push_keys(const uint8_t* bytes, size_t count) {
  // A full type-ahead drops the key whole, as a PC keyboard buffer does.
  if (keys_.push(bytes, count)) keys_were_pushed(count);
}

void WindowedHost::feed_paste() {
  // One key a poll, and only once the keys before it are read, so the
  // desktop takes the paste as typing and everything else still works.
  if (!paste_.active() || !keys_.empty()) return;
  const uint8_t byte = paste_.take();
  push_keys(&byte, 1);
  idle_polls_ = 0;
}

void WindowedHost::step_scale(int step) {
  // In full screen the picture takes the largest scale the screen holds.
  if (fullscreen()) return;
  const int next = stepped_scale(fit_.scale, step, largest_window_scale());
  if (next == fit_.scale) return;
  set_window_scale(next);
  windowed_scale_ = next;
  kept_.scale_chosen = true;
  keep_settings();
}

void WindowedHost::window_resized() {
  // The user resized the window by its frame: its picture's scale is the
  // one to keep. Full screen's size is the screen's, not a choice.
  if (fullscreen()) return;
  if (awaited_scale_ != 0) {
    if (fit_.scale == awaited_scale_) awaited_scale_ = 0;
    return;
  }
  if (fit_.scale == windowed_scale_) return;
  windowed_scale_ = fit_.scale;
  kept_.scale_chosen = true;
  keep_settings();
}

void WindowedHost::keep_settings() {
  WindowSettings now;
  now.scale = kept_.scale_chosen ? windowed_scale_ : 0;
  now.fullscreen = fullscreen();
  tell_user(keep_window_settings(&kept_, now));
}

void WindowedHost::screenshot(bool as_shown) {
  const Raster& screen = gfx();
  ShotPicture picture;
  if (as_shown) {
    const PointerLook pointer = current_pointer();
    picture = shown_shot(screen.pixels(), screen.palette(), fit_.scale, pointer.shown,
                         pointer.column, pointer.row);
  } else {
    picture = screen_shot(screen.pixels(), screen.palette());
  }
  tell_user(save_screenshot_for_user(date(), time_of_day(), picture));
}

void WindowedHost::paste() {
  const std::string text = clipboard_text();
  if (text.empty()) {
    tell_user("veltrin: nothing to paste: the clipboard holds no text");
    return;
  }
  tell_user(paste_message(paste_.start(text)));
}

}  // namespace platform
