// The SDL backend's trace, a build-time option for measuring (the bench/
// programs build it; the program itself never does): the time of the first
// presented frame, and for every input event the time from its SDL
// timestamp to the presentation that first shows its effect. Switched off,
// every hook is an empty inline function and costs nothing.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

#ifndef VELTRIN_SDL_TRACE
#define VELTRIN_SDL_TRACE 0
#endif

namespace platform::trace {

#if VELTRIN_SDL_TRACE
// An event taken from SDL's queue, before it is applied.
void taken(const SDL_Event& event);
// The event being applied put count bytes into the type-ahead.
void keys_pushed(size_t count);
// The program read the mouse (reading) or a key byte; generation is the
// raster's, so a later presentation can tell whether it drew since.
void mouse_read(const MouseReading& reading, uint64_t generation);
void key_read(uint64_t generation);
// A frame has been presented, showing everything drawn up to generation.
void presented(uint64_t generation, int64_t frame_period_ns);
// Writes the latencies to stderr, one "latency-us KIND N" line each.
void finish();
#else
inline void taken(const SDL_Event&) {}
inline void keys_pushed(size_t) {}
inline void mouse_read(const MouseReading&, uint64_t) {}
inline void key_read(uint64_t) {}
inline void presented(uint64_t, int64_t) {}
inline void finish() {}
#endif

}  // namespace platform::trace
