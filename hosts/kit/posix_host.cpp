// POSIX clocks, sleep, local time, console and the signal watch. Signals
// belong to the process, so one watcher thread serves it for its life and
// reports to the host that is current; the state it reports into is the
// host's own.
#include "hosts/kit/posix_host.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "hosts/kit/console_line.h"

namespace platform {

struct PosixHost::Watch {
  std::atomic<bool> signalled{false};
  std::mutex mutex;  // guards wake and context
  WakeFn wake = nullptr;
  void* context = nullptr;
};

namespace {

// The host the watcher reports to. Kept apart from any one host, because
// the watcher thread outlives them all.
class SignalWatcher {
 public:
  static SignalWatcher& get() {
    // Never destroyed: the detached watcher may use it until the process ends.
    static SignalWatcher* watcher = new SignalWatcher;
    return *watcher;
  }

  void attach(std::shared_ptr<PosixHost::Watch> watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = std::move(watch);
  }

  void detach(const PosixHost::Watch* watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_.get() == watch) current_.reset();
  }

 private:
  SignalWatcher() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // The terminal closed: the program ends as it does for SIGTERM.
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([this, set] { run(set); }).detach();
  }

  void run(sigset_t set) {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) != 0) continue;
      std::shared_ptr<PosixHost::Watch> watch;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        watch = current_;
      }
      // With no host to ask the program to end, or asked twice, end now.
      if (watch == nullptr || watch->signalled.exchange(true)) {
        std::_Exit(128 + signal_number);
      }
      std::lock_guard<std::mutex> lock(watch->mutex);
      if (watch->wake != nullptr) watch->wake(watch->context);
    }
  }

  std::mutex mutex_;
  std::shared_ptr<PosixHost::Watch> current_;
};

tm local_time(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

PosixHost::PosixHost() : watch_(std::make_shared<Watch>()) {
  SignalWatcher::get().attach(watch_);
}

PosixHost::~PosixHost() {
  set_wake(nullptr, nullptr);
  SignalWatcher::get().detach(watch_.get());
}

int64_t PosixHost::monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * kNsPerSecond + ts.tv_nsec;
}

WallTime PosixHost::wall_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return WallTime{int64_t{ts.tv_sec}, static_cast<int32_t>(ts.tv_nsec)};
}

void PosixHost::sleep_until(int64_t monotonic_deadline_ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(monotonic_deadline_ns / kNsPerSecond);
  ts.tv_nsec = static_cast<long>(monotonic_deadline_ns % kNsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

TimeOfDay PosixHost::time_of_day() {
  const WallTime now = wall_time();
  const tm local = local_time(static_cast<time_t>(now.seconds));
  TimeOfDay t;
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  t.second = static_cast<uint8_t>(std::min(local.tm_sec, 59));  // no leap second
  t.hundredths = static_cast<uint8_t>(now.nanoseconds / 10000000);
  return t;
}

CalendarDate PosixHost::date() {
  const tm local = local_time(static_cast<time_t>(wall_time().seconds));
  CalendarDate d;
  d.year = static_cast<uint16_t>(local.tm_year + 1900);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  return d;
}

void PosixHost::console_write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  console_text_written(text);
}

bool PosixHost::signalled() const { return watch_->signalled.load(); }

void PosixHost::set_wake(WakeFn wake, void* context) {
  std::lock_guard<std::mutex> lock(watch_->mutex);
  watch_->wake = wake;
  watch_->context = context;
}

}  // namespace platform
