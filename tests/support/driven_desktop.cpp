// The driven desktop: a headless backend fed step by step, the checks run at
// its pointer reads, and the decoder that turns bytes into input steps.
#include "tests/support/driven_desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "platform/platform.h"
#include "shell/desktop.h"
#include "shell/exit_task.h"
#include "shell/invariants.h"
#include "tasks/task.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

// The allocation failure window; set_alloc_failure takes a plain function.
uint64_t g_fail_first = 0;
uint64_t g_fail_last = 0;

bool FailInWindow(uint64_t ordinal, size_t /*size*/) {
  return ordinal >= g_fail_first && ordinal <= g_fail_last;
}

// Blocks the desktop has allocated for cached images: one each, at a
// window's first drawing (or the Clock's first face).
int64_t CachedImages() {
  int64_t count = 0;
  const WindowStack& ws = TheWindowStack;
  for (int i = 0; i < ws.registered_count && i < WINDOW_SLOTS; ++i) {
    const Window* window = ws.registry[i].window;
    bool first = true;
    for (int j = 0; j < i; ++j) {
      if (ws.registry[j].window == window) first = false;
    }
    if (first && window != nullptr && window->c_image != nullptr) ++count;
  }
  return count;
}

// Whether a press at the y-up point would reach the Exit task through the
// icon bar, worked out without the lookups that move CurrentTask.
bool PressReachesExit(int16_t x, int16_t y) {
  if (y > ICON_BAR_HEIGHT || WindowAt(x, y) != nullptr) return false;
  const auto position = static_cast<int16_t>(x < 120 ? -(x / 40 + 1)
                                                      : 16 - x / 40);
  for (const TaskEntry& entry : TheTaskTable.slots) {
    if (entry.EvHandler != nullptr && entry.IPos == position) {
      return entry.EvHandler == ExitEvHandler;
    }
  }
  return false;
}

// The first pixel above the icon bar, within the areas given, in a colour
// nothing paints there between passes: only the desktop's blue, the window
// colours in use (frame, title, focus, work, trough, thumb), the faces'
// black, grey and white, and the status line's white and red. It reads the
// fixed screen array within its bounds: the address checks would only slow
// the scan.
__attribute__((no_sanitize("address"))) std::string StrayColour(
    const platform::Raster::DirtyArea* areas, int count) {
  constexpr bool kPainted[16] = {true,  true,  false, false, true,  false,
                                 true,  false, true,  false, false, false,
                                 false, false, true,  true};
  const uint8_t* pixels = platform::gfx().pixels();
  constexpr int kLastRow = platform::kScreenRows - ICON_BAR_HEIGHT - 1;
  constexpr uint64_t kBlue = 0x0101010101010101ull;
  static_assert(platform::kScreenColumns % 64 == 0);
  for (int k = 0; k < count; ++k) {
    const platform::Raster::DirtyArea& area = areas[k];
    // Whole blocks of 64 columns around the area.
    const int first_column = std::max(0, area.first_column) / 64 * 64;
    const int end_column =
        std::min(platform::kScreenColumns, (area.last_column / 64 + 1) * 64);
    for (int row = std::max(0, area.first_row);
         row <= std::min(kLastRow, area.last_row); ++row) {
      const uint8_t* line = pixels + row * platform::kScreenColumns;
      for (int column = first_column; column < end_column; column += 64) {
        // Most of the screen is bare desktop: 64 blue pixels at a time.
        uint64_t differ = 0;
        for (int i = 0; i < 64; i += 8) {
          uint64_t eight = 0;
          std::memcpy(&eight, line + column + i, sizeof eight);
          differ |= eight ^ kBlue;
        }
        if (differ == 0) continue;
        for (int i = column; i < column + 64; ++i) {
          if (kPainted[line[i] & 15]) continue;
          char what[96];
          std::snprintf(what, sizeof what,
                        "colour %d at (%d, %d) above the icon bar", line[i], i,
                        platform::kScreenRows - row);
          return what;
        }
      }
    }
  }
  return std::string();
}

bool LeapYear(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[(month - 1) % 12];
}

}  // namespace

DrivenBackend::DrivenBackend(Feed feed) : DrivenBackend(std::move(feed), {}) {}

DrivenBackend::DrivenBackend(Feed feed, Checks checks)
    : feed_(std::move(feed)), checks_(checks) {}

DrivenBackend::~DrivenBackend() {
  if (fail_armed_) platform::set_alloc_failure(nullptr);
  if (platform::backend() == this) platform::install(nullptr);
}

void DrivenBackend::set_device(int16_t column, int16_t row,
                               uint16_t device_buttons) {
  device_ = platform::MouseReading{column, row, device_buttons};
}

void DrivenBackend::set_device_up(int x, int y_up, uint16_t device_buttons) {
  set_device(static_cast<int16_t>(x),
             static_cast<int16_t>(platform::kScreenRows - y_up),
             device_buttons);
}

void DrivenBackend::set_time(platform::TimeOfDay time,
                             platform::CalendarDate date) {
  time_ = time;
  date_ = date;
}

void DrivenBackend::tick_second() {
  if (++time_.second < 60) return;
  time_.second = 0;
  if (++time_.minute < 60) return;
  time_.minute = 0;
  if (++time_.hour < 24) return;
  time_.hour = 0;
  if (++date_.day <= DaysInMonth(date_.year, date_.month)) return;
  date_.day = 1;
  if (++date_.month <= 12) return;
  date_.month = 1;
  ++date_.year;
}

void DrivenBackend::fail_allocations(uint64_t first, uint64_t last) {
  fail_armed_ = true;
  fail_first_ = first;
  fail_last_ = last;
}

bool DrivenBackend::mouse_present() {
  if (fail_armed_) {
    g_fail_first = fail_first_;
    g_fail_last = fail_last_;
    platform::set_alloc_failure(FailInWindow);
  }
  return HeadlessBackend::mouse_present();
}

platform::MouseReading DrivenBackend::read_mouse() {
  // The main loop polls the keyboard between two of its pointer reads; the
  // drag loop reads the pointer with no key poll in between.
  const bool main_loop_read = !started_ || key_polls_since_read_ > 0;
  key_polls_since_read_ = 0;
  check(main_loop_read);
  const bool was_done = input_done_;
  step();
  // The screen as the input leaves it is checked too: the session ends at
  // this read.
  if (!was_done && input_done_ && violation_.empty() && main_loop_read &&
      checks_.screen_every != 0) {
    check_screen();
  }
  ++pointer_reads_;
  platform::MouseReading reading = device_;
  if (checks_.keep_running &&
      (reading.buttons & platform::kDeviceButtonLeft) != 0 &&
      PressReachesExit(reading.column,
                       static_cast<int16_t>(platform::kScreenRows -
                                            reading.row))) {
    reading.buttons = static_cast<uint16_t>(
        (reading.buttons & ~platform::kDeviceButtonLeft) |
        platform::kDeviceButtonRight);
    device_ = reading;
  }
  return reading;
}

bool DrivenBackend::key_waiting() {
  const bool waiting = HeadlessBackend::key_waiting();
  // The main loop polls the keyboard once a pass; more polls without a
  // pointer read mean the program sits waiting for a key.
  if (!waiting && ++key_polls_since_read_ >= 2) step();
  return waiting;
}

bool DrivenBackend::end_requested() {
  return input_done_ || HeadlessBackend::end_requested();
}

bool DrivenBackend::step() {
  if (input_done_) return false;
  ++steps_;
  if (!feed_(*this)) input_done_ = true;
  return !input_done_;
}

void DrivenBackend::check(bool main_loop_read) {
  if (input_done_) return;
  const int64_t allocations =
      static_cast<int64_t>(platform::alloc_count());
  if (!started_) {
    started_ = true;
    start_allocations_ = static_cast<uint64_t>(allocations);
    allocation_baseline_ = allocations - CachedImages();
  }
  last_allocations_ = static_cast<uint64_t>(allocations);
  // The picture check draws a whole repaint: it runs with the colour scan.
  const bool screen_check = main_loop_read && checks_.screen_every != 0 &&
                            ++main_reads_ % checks_.screen_every == 0;
  if (checks_.invariants) {
    InvariantOptions state;
    state.screen = false;
    std::string what = FirstInvariantViolation(state);
    if (!what.empty()) {
      report_violation(std::move(what));
      return;
    }
  }
  if (checks_.flat_allocations &&
      allocations - CachedImages() != allocation_baseline_) {
    char what[160];
    std::snprintf(what, sizeof what,
                  "allocations grew: %lld beyond start-up's %llu and the "
                  "cached images",
                  static_cast<long long>(allocations - CachedImages() -
                                         allocation_baseline_),
                  static_cast<unsigned long long>(start_allocations_));
    report_violation(what);
    return;
  }
  if (screen_check) check_screen();
}

void DrivenBackend::check_screen() {
  // Only what was drawn since the last scan can have gone wrong: this
  // backend is the host, and no presenter takes the changed-area marks from
  // it. The raster starts each run with the whole screen marked.
  platform::Raster::DirtyArea areas[platform::Raster::kDirtyAreas];
  const int count = platform::gfx().take_dirty_areas(areas);
  std::string what = StrayColour(areas, count);
  if (what.empty() && checks_.invariants) {
    // The state was checked at this read already.
    InvariantOptions screen;
    screen.state = false;
    what = FirstInvariantViolation(screen);
  }
  if (!what.empty()) report_violation(std::move(what));
}

void DrivenBackend::report_violation(std::string what) {
  if (!violation_.empty()) return;
  char where[96];
  std::snprintf(where, sizeof where,
                " (at pointer read %llu, step %llu, device %d,%d buttons %u)",
                static_cast<unsigned long long>(pointer_reads_),
                static_cast<unsigned long long>(steps_), device_.column,
                device_.row, static_cast<unsigned>(device_.buttons));
  violation_ = std::move(what) + where;
  input_done_ = true;
}

namespace {

void CheckAfterTheEnd(DrivenBackend& backend) {
  if (!backend.violation().empty()) return;
  InvariantOptions after_end;
  after_end.between_passes = false;
  const std::string what = FirstInvariantViolation(after_end);
  if (!what.empty()) backend.report_violation(what + " (after the end)");
}

}  // namespace

int RunDriven(DrivenBackend& backend, StartedDesktop* started) {
  const int status = DesktopStatus(RunDesktop(backend, started));
  CheckAfterTheEnd(backend);
  return status;
}

int ResumeDriven(const DesktopSnapshot& started, DrivenBackend& backend) {
  const int status = DesktopStatus(ResumeDesktop(started, backend));
  CheckAfterTheEnd(backend);
  return status;
}

bool SpanSource::next(uint8_t* byte) {
  if (at_ >= size_) return false;
  *byte = data_[at_++];
  return true;
}

uint64_t RandomSource::next64() {
  // splitmix64: small, fast, and the same sequence on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool RandomSource::next(uint8_t* byte) {
  if (bits_left_ == 0) {
    bits_ = next64();
    bits_left_ = 64;
  }
  *byte = static_cast<uint8_t>(bits_);
  bits_ >>= 8;
  bits_left_ -= 8;
  return true;
}

namespace {

// Keys the Calculator acts on, and a few it ignores.
constexpr uint8_t kCalcKeys[] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                 '8', '9', '.', '+', '-', '*', '/', '=',
                                 13,  'C', 'c', 0xD7, 0xF6, 0xF7, 8, 27};

struct Point {
  int16_t x;
  int16_t y;
};

// Columns and rows at and just past every edge of the screen and the bar.
constexpr int16_t kEdgeX[] = {0, 1, 319, 638, 639, 640, -1, 119, 120};
constexpr int16_t kEdgeY[] = {1, 2, 0, 49, 50, 51, 240, 469, 479, 480, 481};

}  // namespace

bool StepDecoder::byte(uint8_t* out) {
  *out = 0;
  return source_.next(out);
}

bool StepDecoder::word(uint16_t* out) {
  uint8_t high = 0;
  uint8_t low = 0;
  const bool ok = byte(&high) && byte(&low);
  *out = static_cast<uint16_t>(high << 8 | low);
  return ok;
}

void StepDecoder::aim_at_window(DrivenBackend& backend, uint8_t which,
                                uint8_t part, uint8_t buttons) {
  const uint16_t held = (buttons & 8) != 0 ? (buttons & 7) : 0;
  const int count = TheWindowStack.registered_count;
  if (count <= 0 || count > WINDOW_SLOTS) {
    backend.set_device_up(part * 2, which * 2, held);
    return;
  }
  const Window* window = TheWindowStack.registry[which % count].window;
  if (window == nullptr) return;
  const int x = window->x;
  const int y = window->y;
  const int w = window->w;
  const int h = window->h;
  const Point targets[] = {
      {int16_t(x + 8), int16_t(y + h - 8)},        // back
      {int16_t(x + 24), int16_t(y + h - 8)},       // close
      {int16_t(x + w / 2), int16_t(y + h - 8)},    // title
      {int16_t(x + w - 8), int16_t(y + h - 8)},    // toggle
      {int16_t(x + w - 8), int16_t(y + 8)},        // resize
      {int16_t(x + w - 8), int16_t(y + h - 24)},   // up
      {int16_t(x + w - 8), int16_t(y + 24)},       // down
      {int16_t(x + w - 8), int16_t(y + h / 2)},    // vertical trough
      {int16_t(x + 8), int16_t(y + 8)},            // left
      {int16_t(x + w - 24), int16_t(y + 8)},       // right
      {int16_t(x + w / 2), int16_t(y + 8)},        // horizontal trough
      {int16_t(x + w / 2), int16_t(y + h / 2)},    // work area
      {int16_t(x), int16_t(y)},                    // frame corners
      {int16_t(x + w), int16_t(y + h)},
  };
  constexpr int kTargets = sizeof targets / sizeof targets[0];
  const int pick = part % (kTargets + 2);
  if (pick < kTargets) {
    backend.set_device_up(targets[pick].x, targets[pick].y, held);
    return;
  }
  // A control's centre (a calculator key).
  const Control* control = window->controls[(part / 16) % WINDOW_CONTROLS];
  if (pick == kTargets) control = window->controls[part % 17];
  if (control == nullptr || control == CONTROLS_UNSET) return;
  backend.set_device_up(x + 1 + control->x + control->w / 2,
                        y + 1 + control->y + control->h / 2, held);
}

bool StepDecoder::operator()(DrivenBackend& backend) {
  const platform::MouseReading now = backend.device();
  if (release_next_) {
    release_next_ = false;
    backend.set_device(now.column, now.row, 0);
    return true;
  }
  if (hold_ > 0) {
    --hold_;
    return true;
  }
  if (steps_ >= max_steps_) return false;
  uint8_t op = 0;
  if (!byte(&op)) return false;
  ++steps_;
  uint8_t a = 0;
  uint8_t b = 0;
  uint8_t c = 0;
  uint16_t u = 0;
  uint16_t v = 0;
  bool ok = true;
  switch (op % 16) {
    case 0:
    case 1:  // somewhere on the screen, buttons kept
      ok = word(&u) && word(&v);
      backend.set_device_up(u % 640, 1 + v % 480, now.buttons);
      break;
    case 2:  // any device reading at all
      ok = word(&u) && word(&v) && byte(&a);
      backend.set_device(static_cast<int16_t>(u), static_cast<int16_t>(v),
                         a & 7);
      break;
    case 3:  // at or just past an edge
      ok = byte(&a) && byte(&b);
      backend.set_device_up(kEdgeX[a % (sizeof kEdgeX / sizeof kEdgeX[0])],
                            kEdgeY[b % (sizeof kEdgeY / sizeof kEdgeY[0])],
                            now.buttons);
      break;
    case 4:  // a small movement, buttons kept (drags)
      ok = byte(&a) && byte(&b);
      backend.set_device(static_cast<int16_t>(now.column + int8_t(a)),
                         static_cast<int16_t>(now.row + int8_t(b)),
                         now.buttons);
      break;
    case 5:  // buttons change
      ok = byte(&a);
      backend.set_device(now.column, now.row, a & 7);
      break;
    case 6:  // a click where the pointer is
      ok = byte(&a);
      backend.set_device(now.column, now.row, (a & 7) != 0 ? (a & 7) : 1);
      release_next_ = true;
      break;
    case 7:
    case 8:  // at a part of a window, maybe pressing there
      ok = byte(&a) && byte(&b) && byte(&c);
      aim_at_window(backend, a, b, c);
      break;
    case 9: {  // a click on an icon cell, or past the bar's ends
      ok = byte(&a) && byte(&b);
      const int cell = a % 20;
      backend.set_device_up((cell - 3) * 40 + 20, 1 + b % 50,
                            (b & 7) != 0 ? (b & 7) : 1);
      release_next_ = true;
      break;
    }
    case 10:  // one key: any byte, or an extended code listed or not
      ok = byte(&a);
      if (a != 0) {
        backend.push_key_bytes({a});
      } else {
        ok = byte(&b);
        backend.push_key_bytes({0, b});
      }
      break;
    case 11:  // a calculator key
      ok = byte(&a);
      backend.push_key_bytes({kCalcKeys[a % sizeof kCalcKeys]});
      break;
    case 12: {  // a burst of calculator keys within one pass
      ok = byte(&a);
      std::vector<uint8_t> keys;
      for (int i = 0; ok && i <= a % 16; ++i) {
        ok = byte(&b);
        keys.push_back(kCalcKeys[b % sizeof kCalcKeys]);
      }
      backend.push_key_bytes(keys);
      break;
    }
    case 13: {  // the clock set anywhere, backwards too, or just before
                // the end of a year
      ok = byte(&a) && byte(&b) && byte(&c) && word(&u);
      if ((a & 0x80) != 0) {
        backend.set_time({23, 59, static_cast<uint8_t>(55 + c % 5), 0},
                         {static_cast<uint16_t>(1999 + u % 40), 12, 31});
      } else {
        backend.set_time(
            {static_cast<uint8_t>(a % 24), static_cast<uint8_t>(b % 60),
             static_cast<uint8_t>(c % 60), 0},
            {static_cast<uint16_t>(1980 + u % 120),
             static_cast<uint8_t>(1 + (u >> 8) % 12),
             static_cast<uint8_t>(1 + u % 28)});
      }
      break;
    }
    case 14:  // the clock one second on
      backend.tick_second();
      break;
    case 15:  // passes with nothing new
      // A pass with nothing new only moves the idle cursor on, which comes
      // round every TaskCount passes: two rounds of the largest table reach
      // every state a longer run would, and a longer run only costs time.
      ok = byte(&a);
      hold_ = a % (2 * TASK_SLOTS);
      break;
  }
  return ok;
}
