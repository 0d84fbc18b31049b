// The platform services the core calls: one state record (backend, raster,
// graphics mode, pointer visibility, abort hook, poll count) put back by
// install().
#include "platform/platform.h"

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

struct PlatformState {
  Backend* backend = nullptr;
  Raster raster;
  int graphics_status = kGraphicsOk;
  bool in_graphics = false;
  int mouse_level = -1;  // hidden until the mouse is reset and shown
  AbortHookFn abort_hook = nullptr;
  bool abort_ran = false;
  bool backend_held = false;
  uint64_t polls = 0;
};

PlatformState& state() {
  static PlatformState s;
  return s;
}

void notify_pointer() {
  PlatformState& s = state();
  if (s.backend != nullptr && !s.backend_held) {
    s.backend->pointer_visibility_changed(s.mouse_level);
  }
}

HostEndFn host_end = nullptr;

// After every input poll: once the host wants the program to end, the hook
// runs (once) and the poll unwinds to the program entry (see HostEnded).
void after_poll() {
  PlatformState& s = state();
  ++s.polls;
  if (s.backend == nullptr || !s.backend->end_requested()) return;
  if (!s.abort_ran) {
    // Marked first, so a hook that itself polls does not run again.
    s.abort_ran = true;
    if (s.abort_hook != nullptr) s.abort_hook();
  }
#if defined(__cpp_exceptions)
  throw HostEnded{};
#else
  if (host_end != nullptr) host_end();
  std::abort();  // a host that can end a run without exceptions sets one
#endif
}

}  // namespace

void install(Backend* backend) {
  PlatformState& s = state();
  s.backend = backend;
  s.raster.reset();
  s.graphics_status = kGraphicsOk;
  s.in_graphics = false;
  s.mouse_level = -1;
  s.abort_hook = nullptr;
  s.abort_ran = false;
  s.backend_held = false;
  s.polls = 0;
}

void set_host_end(HostEndFn end) { host_end = end; }

Backend* backend() { return state().backend; }

Raster& gfx() { return state().raster; }

int graphics_attach_driver() { return 0; }

void graphics_enter() {
  PlatformState& s = state();
  if (s.backend == nullptr || !s.backend->open_display()) {
    s.graphics_status = kGraphicsNotDetected;
    return;
  }
  s.graphics_status = kGraphicsOk;
  s.in_graphics = true;
  s.raster.set_mode_state();
}

int graphics_status() { return state().graphics_status; }

void graphics_leave() {
  PlatformState& s = state();
  // Only a display that was opened is closed, so a second leave (the abort
  // hook, then the normal end) does not close it twice.
  if (s.in_graphics && s.backend != nullptr) s.backend->close_display();
  s.in_graphics = false;
}

bool in_graphics() { return state().in_graphics; }

void wait_retrace() {
  if (Backend* b = state().backend) b->wait_retrace();
}

uint16_t mouse_reset() {
  PlatformState& s = state();
  s.mouse_level = -1;
  if (s.backend == nullptr || !s.backend->mouse_present()) return 0;
  notify_pointer();
  return 0xFFFF;
}

void mouse_show() {
  PlatformState& s = state();
  if (s.mouse_level < 0) ++s.mouse_level;
  notify_pointer();
}

void mouse_hide() {
  PlatformState& s = state();
  if (s.mouse_level > INT_MIN) --s.mouse_level;
  notify_pointer();
}

int mouse_level() { return state().mouse_level; }

MouseReading mouse_read() {
  PlatformState& s = state();
  MouseReading reading{};
  if (s.backend != nullptr) reading = s.backend->read_mouse();
  after_poll();
  return reading;
}

bool key_waiting() {
  PlatformState& s = state();
  const bool waiting = s.backend != nullptr && s.backend->key_waiting();
  after_poll();
  return waiting;
}

uint8_t key_read() {
  Backend* b = state().backend;
  return b != nullptr ? b->read_key_byte() : 0;
}

TimeOfDay clock_time() {
  const PlatformState& s = state();
  return s.backend != nullptr && !s.backend_held ? s.backend->time_of_day()
                                                 : TimeOfDay{};
}

CalendarDate clock_date() {
  const PlatformState& s = state();
  return s.backend != nullptr && !s.backend_held ? s.backend->date()
                                                 : CalendarDate{};
}

bool hold_backend(bool held) {
  PlatformState& s = state();
  const bool before = s.backend_held;
  s.backend_held = held;
  return before;
}

void console_write(std::string_view text) {
  if (Backend* b = state().backend) b->console_write(text);
}

void set_abort_hook(AbortHookFn hook) { state().abort_hook = hook; }

uint64_t poll_count() { return state().polls; }

struct SavedServices {
  PlatformState state;
};

ServicesSnapshot::ServicesSnapshot() = default;
ServicesSnapshot::~ServicesSnapshot() = default;
ServicesSnapshot::ServicesSnapshot(ServicesSnapshot&&) noexcept = default;
ServicesSnapshot& ServicesSnapshot::operator=(ServicesSnapshot&&) noexcept =
    default;

ServicesSnapshot services_snapshot() {
  ServicesSnapshot snapshot;
  // Filled in place: the raster is too large to pass through the stack.
  snapshot.saved_ = std::make_unique<SavedServices>();
  snapshot.saved_->state = state();
  return snapshot;
}

void services_restore(const ServicesSnapshot& snapshot, Backend* backend) {
  PlatformState& s = state();
  const uint64_t newest_seen = s.raster.generation();
  s = snapshot.saved_->state;
  s.raster.mark_put_back(newest_seen);
  s.backend = backend;
}

}  // namespace platform
