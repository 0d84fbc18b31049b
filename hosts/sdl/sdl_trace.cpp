// The SDL backend's trace: input events wait in a queue of their kind until
// the program has taken them (a mouse read that sees a new state, a key
// byte read) and then until the first presentation of something drawn
// after that, which is the first to show their effect.
#include "hosts/sdl/sdl_trace.h"

#if VELTRIN_SDL_TRACE

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "hosts/kit/posix_host.h"

namespace platform::trace {
namespace {

constexpr int64_t kNsPerMs = 1000000;

enum class Kind : uint8_t { kMouse, kKey };

struct Waiting {
  int64_t since_ns;         // the event's SDL timestamp, on the monotonic clock
  size_t bytes_left = 0;    // key bytes not yet read
  bool taken = false;       // the program has read it
  uint64_t generation = 0;  // the raster's generation when it was read
};

struct Latency {
  Kind kind;
  int64_t ns;
};

struct TraceState {
  SDL_Event current{};
  int64_t current_since_ns = 0;
  std::deque<Waiting> mouse;
  std::deque<Waiting> keys;
  std::vector<Latency> done;
  MouseReading last_read{};
  bool read_before = false;
  bool presented_before = false;
};

TraceState& state() {
  static TraceState s;
  return s;
}

bool is_mouse(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
         event.type == SDL_MOUSEBUTTONUP;
}

// Moves every waiting event the program has taken before the frame's
// drawing into the finished list.
void settle(std::deque<Waiting>& waiting, Kind kind, uint64_t generation,
            int64_t now) {
  TraceState& s = state();
  for (auto it = waiting.begin(); it != waiting.end();) {
    if (it->taken && it->bytes_left == 0 && generation != it->generation) {
      s.done.push_back({kind, now - it->since_ns});
      it = waiting.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void taken(const SDL_Event& event) {
  TraceState& s = state();
  s.current = event;
  // SDL stamps an event with its millisecond clock when it queues it; the
  // time it has waited since is taken off the moment it is taken here.
  const auto waited_ms =
      static_cast<int32_t>(SDL_GetTicks() - event.common.timestamp);
  s.current_since_ns =
      PosixHost::monotonic_ns() - int64_t{std::max<int32_t>(waited_ms, 0)} * kNsPerMs;
  if (is_mouse(event)) s.mouse.push_back({s.current_since_ns});
}

void keys_pushed(size_t count) {
  TraceState& s = state();
  if (count == 0) return;
  s.keys.push_back({s.current_since_ns, count});
}

void mouse_read(const MouseReading& reading, uint64_t generation) {
  TraceState& s = state();
  const bool changed = !s.read_before || reading.column != s.last_read.column ||
                       reading.row != s.last_read.row ||
                       reading.buttons != s.last_read.buttons;
  s.read_before = true;
  s.last_read = reading;
  for (auto it = s.mouse.begin(); it != s.mouse.end();) {
    if (it->taken) {
      ++it;
    } else if (!changed) {
      it = s.mouse.erase(it);  // nothing for the program to show
    } else {
      it->taken = true;
      it->generation = generation;
      ++it;
    }
  }
}

void key_read(uint64_t generation) {
  TraceState& s = state();
  for (Waiting& w : s.keys) {
    if (w.bytes_left == 0) continue;
    if (!w.taken) {
      w.taken = true;
      w.generation = generation;
    }
    --w.bytes_left;
    return;
  }
}

void presented(uint64_t generation, int64_t frame_period_ns) {
  TraceState& s = state();
  const int64_t now = PosixHost::monotonic_ns();
  if (!s.presented_before) {
    s.presented_before = true;
    const WallTime wall = PosixHost::wall_time();
    std::fprintf(stderr, "first-present-realtime-us %lld\nrefresh-period-us %lld\n",
                 static_cast<long long>(wall.seconds) * 1000000 + wall.nanoseconds / 1000,
                 static_cast<long long>(frame_period_ns / 1000));
    std::fflush(stderr);
  }
  settle(s.mouse, Kind::kMouse, generation, now);
  settle(s.keys, Kind::kKey, generation, now);
}

void finish() {
  TraceState& s = state();
  for (const Latency& l : s.done) {
    std::fprintf(stderr, "latency-us %s %lld\n",
                 l.kind == Kind::kMouse ? "mouse" : "key",
                 static_cast<long long>(l.ns / 1000));
  }
  std::fflush(stderr);
  s.done.clear();
}

}  // namespace platform::trace

#endif  // VELTRIN_SDL_TRACE
