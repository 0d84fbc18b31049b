// The SDL2 backend's events: taken from SDL's queue at each input poll, a
// button change holding the mouse events behind it until the program has
// read it (the windowed host's policy, hosts/kit/windowed_host.h).
#include <algorithm>
#include <cstring>

#include "hosts/kit/host_keys.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_trace.h"
#include "platform/platform.h"

namespace platform {

void SdlBackend::mouse_was_read(const MouseReading& reading) {
  trace::mouse_read(reading, gfx().generation());
}

void SdlBackend::key_was_read() { trace::key_read(gfx().generation()); }

void SdlBackend::keys_were_pushed(size_t count) { trace::keys_pushed(count); }

void SdlBackend::take_events(bool look) {
  if (look) {
    SDL_PumpEvents();
    events_pending_.store(true);
  }
  // Cleared before looking, so an event added meanwhile is looked for at
  // the next poll.
  if (!events_pending_.exchange(false)) return;
  SDL_Event event;
  for (;;) {
    int taken;
    if (!holding()) {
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
      window_closed();
      break;
    case SDL_WINDOWEVENT:
      fit_to_display();
      if (window_ == nullptr) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          window_closed();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          measure_window();
          presentation_.invalidate();
          window_resized();
          break;
        case SDL_WINDOWEVENT_LEAVE: {
          // Outside the window the pointer holds at the nearest edge, and
          // the drawn one is hidden: the window system's shows.
          int gx = 0, gy = 0, wx = 0, wy = 0;
          SDL_GetGlobalMouseState(&gx, &gy);
          SDL_GetWindowPosition(window_, &wx, &wy);
          set_position(gx - wx, gy - wy);
          set_pointer_outside(true);
          break;
        }
        case SDL_WINDOWEVENT_ENTER:
          set_pointer_outside(false);
          break;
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
      set_buttons(event.type == SDL_MOUSEBUTTONDOWN
                      ? static_cast<uint16_t>(buttons() | bit)
                      : static_cast<uint16_t>(buttons() & ~bit));
      break;
    }
    case SDL_KEYDOWN:
      key_down(event.key);
      break;
    case SDL_TEXTINPUT:
      text_typed(std::string_view(event.text.text,
                                  strnlen(event.text.text, SDL_TEXTINPUTEVENT_TEXT_SIZE)));
      break;
    default:
      break;
  }
  not_idle();
}

void SdlBackend::key_down(const SDL_KeyboardEvent& event) {
  WindowedHost::key_down(sdl_host_key(event.keysym), sdl_key_modifiers(event.keysym.mod),
                         event.repeat != 0);
}

void SdlBackend::wait_for_events(int ms) {
  SDL_WaitEventTimeout(nullptr, ms);
  events_pending_.store(true);
}

}  // namespace platform
