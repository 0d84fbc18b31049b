// The platform seam the desktop core calls: the raster screen, the mouse
// service, the keyboard, the clock, the console and the abnormal end. The
// core knows nothing else of its host; a backend (platform/backend.h) is
// installed before the program runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/backend.h"
#include "platform/raster.h"

namespace platform {

// Thrown at an input poll once the host has asked the program to end and
// the abort hook has run; run_until_host_ends() catches it, and the program
// ends normally. A build without exceptions (the browser's) calls the
// host's end function instead (set_host_end), which never returns: the
// host drops the paused program's stack and goes on after the run itself.
struct HostEnded {};
using HostEndFn = void (*)();
// Kept across install(): it is the host's, not a run's.
void set_host_end(HostEndFn end);

// Runs program() and returns what it returns, or `ended` when the host ends
// it at an input poll.
template <typename Program, typename Result>
Result run_until_host_ends(Program&& program, Result ended) {
#if defined(__cpp_exceptions)
  try {
    return program();
  } catch (const HostEnded&) {
    return ended;
  }
#else
  (void)ended;
  return program();
#endif
}

// Installs the backend for the next run and puts every platform service
// back to its load state (text mode, mouse not reset, no hook).
void install(Backend* backend);
Backend* backend();

Raster& gfx();

// Graphics mode. graphics_attach_driver() links in the VGA driver (never
// fails here: the driver is part of the program) and returns a
// non-negative number. graphics_enter() opens the backend's display and
// sets the raster's mode state, or leaves graphics_status() at
// kGraphicsNotDetected when no display can be shown. graphics_leave()
// closes the display once, however often it is called.
inline constexpr int kGraphicsOk = 0;
inline constexpr int kGraphicsNotDetected = -2;
int graphics_attach_driver();
void graphics_enter();
int graphics_status();
void graphics_leave();
bool in_graphics();

// Display timing: returns at the start of the next refresh.
void wait_retrace();

// Mouse service. reset() returns a nonzero status when a mouse is there and
// leaves the pointer hidden (level -1); show() raises the level, never above
// 0; hide() lowers it; the pointer is drawn only at level 0.
uint16_t mouse_reset();
void mouse_show();
void mouse_hide();
int mouse_level();
MouseReading mouse_read();  // an input poll

// Keyboard: key_waiting() is an input poll that consumes nothing;
// key_read() consumes one character, waiting for it if needed.
bool key_waiting();
uint8_t key_read();

// Clock.
TimeOfDay clock_time();
CalendarDate clock_date();

// Console.
void console_write(std::string_view text);

// Abnormal end: the hook runs once, at the input poll that first sees the
// host's request to end.
using AbortHookFn = void (*)();
void set_abort_hook(AbortHookFn hook);

// While held, drawing through the services reaches no backend: the clock
// reads zero and pointer visibility changes are not passed on (allocations
// are held apart, platform/memory.h). For checks that draw through the
// desktop between passes and must leave the host as they found it. Returns
// whether a hold was on before.
bool hold_backend(bool held);

// Counts of input polls, for tools and tests.
uint64_t poll_count();

// The services' state (the raster, the graphics mode, the pointer level,
// the hook, the counts), for a fuzzer that begins each run from one
// start-up instead of starting again.
struct SavedServices;
class ServicesSnapshot {
 public:
  ServicesSnapshot();
  ~ServicesSnapshot();
  ServicesSnapshot(ServicesSnapshot&&) noexcept;
  ServicesSnapshot& operator=(ServicesSnapshot&&) noexcept;

 private:
  friend ServicesSnapshot services_snapshot();
  friend void services_restore(const ServicesSnapshot& snapshot,
                               Backend* backend);
  std::unique_ptr<SavedServices> saved_;
};

ServicesSnapshot services_snapshot();
// Puts the services back as saved, with backend installed in place of the
// one they had.
void services_restore(const ServicesSnapshot& snapshot, Backend* backend);

}  // namespace platform
