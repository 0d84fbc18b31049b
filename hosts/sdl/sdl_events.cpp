// The SDL2 backend's input polls. Input is taken from SDL's queue at each
// poll, a button change holding the mouse events behind it until the
// program has read it; the picture is presented at a poll when something
// changed and a frame has passed, so the loop never waits on the display
// except in the retrace wait. An untouched desktop rests in the poll.
#include <algorithm>
#include <cstring>

#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_trace.h"
#include "hosts/kit/host_keys.h"
#include "platform/platform.h"

// How an idle poll waits, chosen when building: 0, the program's own, rests
// until the next input or the next second; the benchmarks (bench/) build
// the other two to compare with: 1 never blocks, 2 waits up to 1 ms for
// input whenever no key is waiting.
#ifndef VELTRIN_SDL_POLL
#define VELTRIN_SDL_POLL 0
#endif

namespace platform {
namespace {

// SDL's queue is refilled from the window system at most this often; each
// refill costs a few microseconds and the loop polls far more often.
constexpr int64_t kPumpIntervalNs = 500000;

constexpr int kPollRests = 0;
constexpr int kPollNeverBlocks = 1;
constexpr int kPollWaits1Ms = 2;
constexpr int kPollMode = VELTRIN_SDL_POLL;
static_assert(kPollMode == kPollRests || kPollMode == kPollNeverBlocks ||
              kPollMode == kPollWaits1Ms);

}  // namespace

MouseReading SdlBackend::read_mouse() {
  poll();
  if (hold_) {
    hold_ = false;  // the waiting button change has now been seen
    events_pending_.store(true);  // the mouse events held behind it
  }
  pointer_read_.read(mouse_);
  trace::mouse_read(mouse_, gfx().generation());
  return mouse_;
}

bool SdlBackend::key_waiting() {
  poll();
  return !keys_.empty();
}

uint8_t SdlBackend::read_key_byte() {
  if (keys_.empty()) return 0;
  const uint8_t byte = keys_.pop();
  idle_polls_ = 0;  // the program acts on the key: not idle yet
  trace::key_read(gfx().generation());
  return byte;
}

void SdlBackend::poll() {
  if (window_ == nullptr) return;
  const int64_t now = PosixHost::monotonic_ns();
  if (now >= next_pump_ns_) {
    SDL_PumpEvents();
    events_pending_.store(true);
    next_pump_ns_ = now + kPumpIntervalNs;
    const int64_t second = PosixHost::wall_time().seconds;
    if (second != last_second_) {
      last_second_ = second;
      idle_polls_ = 0;
    }
  }
  take_events();
  if (window_ == nullptr) return;
  feed_paste();
  if (!pointer_read_.holds(mouse_) && picture_changed() && now >= due_ns_) {
    present();
  }
  if constexpr (kPollMode == kPollNeverBlocks) return;
  if constexpr (kPollMode == kPollWaits1Ms) {
    if (keys_.empty() && !end_requested()) {
      SDL_WaitEventTimeout(nullptr, 1);
      events_pending_.store(true);
      next_pump_ns_ = 0;
    }
    return;
  }
  if (++idle_polls_ >= kRestPolls && keys_.empty() && !end_requested()) {
    rest(PosixHost::monotonic_ns());
  }
}

void SdlBackend::take_events() {
  // Nobody reads the mouse while a dialogue waits for a key; after that
  // long a waiting button change no longer holds the mouse events back.
  if (hold_ && ++hold_polls_ > kRestPolls) {
    hold_ = false;
    events_pending_.store(true);
  }
  // Cleared before looking, so an event added meanwhile is looked for at
  // the next poll.
  if (!events_pending_.exchange(false)) return;
  SDL_Event event;
  for (;;) {
    int taken;
    if (!hold_) {
      taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT,
                             SDL_LASTEVENT);
    } else {
      taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT,
                             SDL_MOUSEMOTION - 1);
      if (taken <= 0) {
        taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEWHEEL + 1,
                               SDL_LASTEVENT);
      }
    }
    if (taken <= 0) {
      // Held mouse events stay in the queue until they are let go.
      return;
    }
    apply(event);
    if (window_ == nullptr) return;
  }
}

int SdlBackend::event_added(void* backend, SDL_Event* /*event*/) {
  static_cast<SdlBackend*>(backend)->events_pending_.store(true);
  return 0;
}

void SdlBackend::apply(const SDL_Event& event) {
  trace::taken(event);
  switch (event.type) {
    case SDL_POLLSENTINEL:
    case SDL_USEREVENT:  // a wake-up from the signal watcher
      return;
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      fit_to_display();
      if (window_ == nullptr) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          measure_window();
          presentation_.invalidate();
          window_resized();
          break;
        case SDL_WINDOWEVENT_LEAVE: {
          // Outside the window the pointer holds at the nearest edge.
          int gx = 0, gy = 0, wx = 0, wy = 0;
          SDL_GetGlobalMouseState(&gx, &gy);
          SDL_GetWindowPosition(window_, &wx, &wy);
          set_position(gx - wx, gy - wy);
          break;
        }
        default:
          presentation_.invalidate();  // exposed, shown, restored ...
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      set_position(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      set_position(event.button.x, event.button.y);
      uint16_t bit = event.button.button == SDL_BUTTON_LEFT    ? kDeviceButtonLeft
                     : event.button.button == SDL_BUTTON_RIGHT ? kDeviceButtonRight
                     : event.button.button == SDL_BUTTON_MIDDLE
                         ? kDeviceButtonMiddle
                         : 0;
      uint16_t buttons = event.type == SDL_MOUSEBUTTONDOWN
                             ? static_cast<uint16_t>(mouse_.buttons | bit)
                             : static_cast<uint16_t>(mouse_.buttons & ~bit);
      if (buttons != mouse_.buttons) {
        mouse_.buttons = buttons;
        hold_ = true;
        hold_polls_ = 0;
      }
      break;
    }
    case SDL_KEYDOWN:
      key_down(event.key);
      break;
    case SDL_TEXTINPUT:
      text_typed(event.text.text);
      break;
    default:
      break;
  }
  idle_polls_ = 0;
}

void SdlBackend::key_down(const SDL_KeyboardEvent& event) {
  const HostKey key = sdl_host_key(event.keysym);
  const KeyModifiers modifiers = sdl_key_modifiers(event.keysym.mod);
  text_wanted_ = host_key_types_text(key, modifiers);
  if (const WindowKey own = window_key(key, modifiers); own != WindowKey::kNone) {
    text_wanted_ = false;  // nor any text the press may type
    if (event.repeat == 0) answer_window_key(own, *this);
    return;
  }
  const KeyBytes bytes = host_key_bytes(key, modifiers);
  push_keys(bytes.bytes, bytes.count);
}

void SdlBackend::text_typed(const char* utf8) {
  if (!text_wanted_) return;
  uint8_t bytes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const TypedText typed = latin1_from_utf8(
      std::string_view(utf8, strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE)), bytes,
      sizeof bytes);
  push_keys(bytes, typed.written);
}

void SdlBackend::push_keys(const uint8_t* bytes, size_t count) {
  // A full type-ahead drops the key whole, as a PC keyboard buffer does.
  if (keys_.push(bytes, count)) trace::keys_pushed(count);
}

void SdlBackend::set_position(int x, int y) {
  DevicePoint p = device_point(fit_, window_w_, window_h_, output_w_,
                               output_h_, x, y);
  mouse_.column = p.column;
  mouse_.row = p.row;
}

void SdlBackend::rest(int64_t now) {
  // Nothing the program shows can change before the next input or the
  // next second of the clock; a picture still waiting for its frame wakes
  // the rest earlier.
  const WallTime wall = PosixHost::wall_time();
  int64_t wake = now + (kNsPerSecond - wall.nanoseconds);
  if (picture_changed()) wake = std::min(wake, due_ns_);
  int64_t ms = (wake - now + 999999) / 1000000;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::clamp<int64_t>(ms, 1, 1000)));
  events_pending_.store(true);
  idle_polls_ = 0;
  next_pump_ns_ = 0;
  ++rests_;
}

}  // namespace platform
