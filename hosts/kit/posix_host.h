// What a host on a POSIX system takes from it: the monotonic and the wall
// clock, sleeping until a deadline, the local time of day and date, the
// console on standard output, and the termination signals (SIGINT,
// SIGTERM) as a request to end. The browser and Windows hosts have their
// own unit in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/backend.h"

namespace platform {

inline constexpr int64_t kNsPerSecond = 1000000000;

// A reading of the wall clock.
struct WallTime {
  int64_t seconds = 0;      // since the epoch
  int32_t nanoseconds = 0;  // 0 ... 999999999
};

class PosixHost {
 public:
  // Called on the watcher thread when a termination signal arrives, so a
  // host resting in its event wait can wake (a signal alone does not end
  // that wait).
  using WakeFn = void (*)(void* context);

  // From here on SIGINT and SIGTERM are blocked in this thread and the
  // threads it starts, and taken by one watcher thread, so no handler runs
  // inside the program.
  PosixHost();
  ~PosixHost();
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  static int64_t monotonic_ns();
  static WallTime wall_time();
  static void sleep_until(int64_t monotonic_deadline_ns);

  static TimeOfDay time_of_day();
  static CalendarDate date();

  // Written and flushed at once: the console is read as it comes.
  static void console_write(std::string_view text);

  // True once a termination signal has arrived for this host. A second one
  // while the first is still unanswered ends the process at once: the
  // program is stuck away from its polls.
  bool signalled() const;
  // The wake-up to call at a signal; null for none.
  void set_wake(WakeFn wake, void* context);

  struct Watch;  // what the watcher thread shares with this host

 private:
  std::shared_ptr<Watch> watch_;
};

}  // namespace platform
