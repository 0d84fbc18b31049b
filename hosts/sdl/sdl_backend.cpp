// The SDL2 backend. Input is taken from SDL's queue at each input poll;
// the picture is presented at a poll when something changed and a frame
// has passed, so the loop never waits on the display except in the
// retrace wait. Presenting scales only the changed rows into the window's
// surface and hands the window system just those. An untouched desktop
// rests in the poll.
#include "hosts/sdl/sdl_backend.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/platform.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_trace.h"

// How an idle poll waits, chosen when building: 0, the program's own, rests
// until the next input or the next second; the benchmarks (bench/) build
// the other two to compare with: 1 never blocks, 2 waits up to 1 ms for
// input whenever no key is waiting.
#ifndef VELTRIN_SDL_POLL
#define VELTRIN_SDL_POLL 0
#endif

namespace platform {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kDefaultRefreshHz = 60;
// SDL's queue is refilled from the window system at most this often; each
// refill costs a few microseconds and the loop polls far more often.
constexpr int64_t kPumpIntervalNs = 500000;

constexpr int kPollRests = 0;
constexpr int kPollNeverBlocks = 1;
constexpr int kPollWaits1Ms = 2;
constexpr int kPollMode = VELTRIN_SDL_POLL;
static_assert(kPollMode == kPollRests || kPollMode == kPollNeverBlocks ||
              kPollMode == kPollWaits1Ms);

int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * kNsPerSecond + ts.tv_nsec;
}

timespec realtime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

void sleep_until(int64_t deadline_ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadline_ns / kNsPerSecond);
  ts.tv_nsec = static_cast<long>(deadline_ns % kNsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// SIGINT and SIGTERM. They are blocked in every thread and taken by one
// watcher thread with sigwait, so no handler runs inside the program; the
// watcher sets the flag and wakes a poll that rests in SDL's wait (a signal
// alone does not end that wait).
std::atomic<bool> g_signal_seen{false};
std::mutex g_wake_mutex;
bool g_wake_live = false;  // SDL's event queue is up; guarded by g_wake_mutex

void watch_signals(sigset_t set) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    // A second request while the first is unanswered means the program is
    // stuck away from its polls: it ends at once.
    if (g_signal_seen.exchange(true)) std::_Exit(128 + signal_number);
    std::lock_guard<std::mutex> lock(g_wake_mutex);
    if (g_wake_live) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    }
  }
}

void start_signal_watch() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(watch_signals, set).detach();
  });
}

void set_wake_live(bool live) {
  std::lock_guard<std::mutex> lock(g_wake_mutex);
  g_wake_live = live;
}

// Drivers that show nothing. SDL falls back to one of them when no window
// system answers, so one is accepted only when the user asked for it.
bool is_screenless(const char* driver) {
  static constexpr const char* kScreenless[] = {"offscreen", "dummy", "evdev"};
  for (const char* name : kScreenless) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

bool named_by_user(const char* driver) {
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (wanted == nullptr) return false;
  std::string_view rest(wanted);
  std::string_view name(driver);
  while (!rest.empty()) {
    size_t end = rest.find(',');
    std::string_view one = rest.substr(0, end);
    if (one.size() == name.size() &&
        SDL_strncasecmp(one.data(), name.data(), name.size()) == 0) {
      return true;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

void report_no_display(const char* reason) {
  std::fprintf(stderr, "SDL: %s\n", reason);
  std::fflush(stderr);
}

}  // namespace

SdlBackend::SdlBackend(const DisplayRequest& request)
    : request_(request),
      frame_(kScreenColumns * kScreenRows, 0xFF000000u),
      presented_(kScreenColumns * kScreenRows, 0xFF000000u) {
  start_signal_watch();
  g_signal_seen.store(false);
  // A mouse driver puts the pointer in the middle of the screen at reset.
  mouse_.column = kScreenColumns / 2;
  mouse_.row = kScreenRows / 2;
  read_by_program_ = mouse_;
}

SdlBackend::~SdlBackend() {
  close_display();
  SDL_Quit();
}

bool SdlBackend::start_video() {
  if (video_) return true;
  // Signals are the watcher's; SDL's own handlers would turn them into a
  // quit event only at its next pump.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    report_no_display(SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (is_screenless(driver) && !named_by_user(driver))) {
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "no display found (SDL offered the \"%s\" video driver, "
                  "which shows nothing; name it in SDL_VIDEODRIVER to use it)",
                  driver != nullptr ? driver : "?");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report_no_display(reason);
    return false;
  }
  video_ = true;
  set_wake_live(true);
  return true;
}

void SdlBackend::stop_video() {
  if (!video_) return;
  set_wake_live(false);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_ = false;
}

bool SdlBackend::open_display() {
  if (window_ != nullptr) return true;
  if (!start_video()) return false;

  SDL_Rect usable{0, 0, kScreenColumns, kScreenRows};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    usable = SDL_Rect{0, 0, kScreenColumns, kScreenRows};
  }
  int scale = request_.scale > 0 ? request_.scale : whole_scale(usable.w, usable.h);
  // The window system's own shared-memory surface: only changed rows are
  // sent, where a GL-backed surface would redraw the whole window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("Veltrin", SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, kScreenColumns * scale,
                             kScreenRows * scale,
                             SDL_WINDOW_RESIZABLE |
                                 (request_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, kScreenColumns, kScreenRows);
    // The frame a window manager puts round the window must fit as well.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (request_.scale == 0 && scale > 1 &&
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      int fitting = whole_scale(usable.w - left - right, usable.h - top - bottom);
      if (fitting < scale) {
        SDL_SetWindowSize(window_, kScreenColumns * fitting, kScreenRows * fitting);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
  }
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    report_no_display(SDL_GetError());
    close_display();
    return false;
  }

  SDL_ShowCursor(SDL_DISABLE);  // the pointer is ours, drawn over the picture
  SDL_StartTextInput();
  SDL_DisplayMode mode{};
  int64_t hz = kDefaultRefreshHz;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)),
                                &mode) == 0 &&
      mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  frame_period_ns_ = kNsPerSecond / hz;
  measure_window();
  frame_valid_ = false;
  force_present_ = true;
  due_ns_ = 0;
  idle_polls_ = 0;
  next_pump_ns_ = 0;
  return true;
}

void SdlBackend::close_display() {
  trace::finish();
  if (window_ != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  stop_video();
}

void SdlBackend::wait_retrace() {
  if (window_ == nullptr) return;
  // Frames are shown at the polls; the next one is due at due_ns_. When it
  // is already due, the retrace is now: what is drawn next shows at once.
  int64_t now = monotonic_ns();
  if (now < due_ns_) sleep_until(due_ns_);
}

// The window system always has a pointer; when there is no window system
// at all, opening the display is what fails, and says so.
bool SdlBackend::mouse_present() { return true; }

MouseReading SdlBackend::read_mouse() {
  poll();
  hold_ = false;  // the waiting button change has now been seen
  read_by_program_ = mouse_;
  unread_polls_ = 0;
  trace::mouse_read(mouse_, gfx().generation());
  return mouse_;
}

bool SdlBackend::key_waiting() {
  poll();
  return key_count_ > 0;
}

uint8_t SdlBackend::read_key_byte() {
  if (key_count_ == 0) return 0;
  uint8_t byte = keys_[key_head_];
  key_head_ = (key_head_ + 1) % kKeyCapacity;
  --key_count_;
  idle_polls_ = 0;  // the program acts on the key: not idle yet
  trace::key_read(gfx().generation());
  return byte;
}

TimeOfDay SdlBackend::time_of_day() {
  timespec now = realtime();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  TimeOfDay t;
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  t.second = static_cast<uint8_t>(std::min(local.tm_sec, 59));  // no leap second
  t.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
  return t;
}

CalendarDate SdlBackend::date() {
  timespec now = realtime();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  CalendarDate d;
  d.year = static_cast<uint16_t>(local.tm_year + 1900);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  return d;
}

void SdlBackend::console_write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

bool SdlBackend::end_requested() { return closed_ || g_signal_seen.load(); }

void SdlBackend::poll() {
  if (window_ == nullptr) return;
  int64_t now = monotonic_ns();
  if (now >= next_pump_ns_) {
    SDL_PumpEvents();
    next_pump_ns_ = now + kPumpIntervalNs;
    time_t second = realtime().tv_sec;
    if (second != last_second_) {
      last_second_ = second;
      idle_polls_ = 0;
    }
  }
  take_events();
  if (window_ == nullptr) return;
  // A pointer state the program has not read yet is shown together with
  // what the program draws for it (the status line), not a frame before:
  // the main loop reads the mouse within two polls, and after that the
  // frame is shown whoever reads.
  const bool unread = mouse_.column != read_by_program_.column ||
                      mouse_.row != read_by_program_.row ||
                      mouse_.buttons != read_by_program_.buttons;
  if (unread && unread_polls_ < kUnreadPolls) {
    ++unread_polls_;
  } else if (picture_changed() && now >= due_ns_) {
    present();
  }
  if constexpr (kPollMode == kPollNeverBlocks) return;
  if constexpr (kPollMode == kPollWaits1Ms) {
    if (key_count_ == 0 && !end_requested()) {
      SDL_WaitEventTimeout(nullptr, 1);
      next_pump_ns_ = 0;
    }
    return;
  }
  if (++idle_polls_ >= kRestPolls && key_count_ == 0 && !end_requested()) {
    rest(monotonic_ns());
  }
}

void SdlBackend::take_events() {
  // Nobody reads the mouse while a dialogue waits for a key; after that
  // long a waiting button change no longer holds the mouse events back.
  if (hold_ && ++hold_polls_ > kRestPolls) hold_ = false;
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
    if (taken <= 0) return;
    apply(event);
    if (window_ == nullptr) return;
  }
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
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          measure_window();
          force_present_ = true;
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
          force_present_ = true;  // exposed, shown, restored ...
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
    case SDL_KEYDOWN: {
      SDL_Keycode key = event.key.keysym.sym;
      uint16_t mod = event.key.keysym.mod;
      last_key_mod_ = mod;
      if (is_fullscreen_toggle(key, mod)) {
        if (event.key.repeat == 0) toggle_fullscreen();
        break;
      }
      KeyBytes bytes = translate_key(key, mod);
      push_keys(bytes.bytes, bytes.count);
      break;
    }
    case SDL_TEXTINPUT: {
      uint8_t bytes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
      size_t count = translate_text(event.text.text, last_key_mod_, bytes,
                                    sizeof bytes);
      push_keys(bytes, count);
      break;
    }
    default:
      break;
  }
  idle_polls_ = 0;
}

void SdlBackend::push_keys(const uint8_t* bytes, size_t count) {
  // A full type-ahead drops the key whole, as a PC keyboard buffer does.
  if (count == 0 || key_count_ + count > kKeyCapacity) return;
  for (size_t i = 0; i < count; ++i) {
    keys_[(key_head_ + key_count_) % kKeyCapacity] = bytes[i];
    ++key_count_;
  }
  trace::keys_pushed(count);
}

void SdlBackend::set_position(int x, int y) {
  DevicePoint p = device_point(fit_, window_w_, window_h_, output_w_,
                               output_h_, x, y);
  mouse_.column = p.column;
  mouse_.row = p.row;
}

void SdlBackend::measure_window() {
  SDL_GetWindowSize(window_, &window_w_, &window_h_);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  output_w_ = surface != nullptr ? surface->w : window_w_;
  output_h_ = surface != nullptr ? surface->h : window_h_;
  fit_ = fit_picture(output_w_, output_h_);
}

void SdlBackend::toggle_fullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  measure_window();
  force_present_ = true;
}

SdlBackend::PointerLook SdlBackend::pointer_look() const {
  PointerLook look;
  look.shown = mouse_level() == 0;
  if (look.shown) {
    look.column = mouse_.column;
    look.row = mouse_.row;
  }
  return look;
}

bool SdlBackend::picture_changed() const {
  return force_present_ || gfx().generation() != presented_generation_ ||
         pointer_look() != presented_pointer_;
}

void SdlBackend::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  bool whole = force_present_ || !frame_valid_;
  if (surface->w != output_w_ || surface->h != output_h_) {
    measure_window();
    whole = true;
  }

  // The picture without the pointer, in the colours of the palette now.
  Raster& screen = gfx();
  int first = 0, last = -1;
  screen.take_dirty_rows(&first, &last);
  if (!std::equal(palette_, palette_ + kPaletteSize, screen.palette())) {
    std::copy(screen.palette(), screen.palette() + kPaletteSize, palette_);
    whole = true;
  }
  if (whole) {
    first = 0;
    last = kScreenRows - 1;
  }
  first = std::max(first, 0);
  last = std::min(last, kScreenRows - 1);
  if (whole) make_frame_colours(palette_, &colours_);
  convert_rows(screen.pixels(), colours_, frame_.data(), first, last);
  frame_valid_ = true;

  // Rows to show again: the changed ones, and where the pointer was and is.
  struct Band {
    int first, last;
  } bands[3];
  int band_count = 0;
  if (first <= last) bands[band_count++] = {first, last};
  PointerLook look = pointer_look();
  if (!whole && look != presented_pointer_) {
    for (const PointerLook& p : {presented_pointer_, look}) {
      if (p.shown) {
        bands[band_count++] = {p.row, std::min(p.row + kPointerHeight - 1,
                                               kScreenRows - 1)};
      }
    }
  }
  for (int b = 0; b < band_count; ++b) {
    std::copy(frame_.begin() + bands[b].first * kScreenColumns,
              frame_.begin() + (bands[b].last + 1) * kScreenColumns,
              presented_.begin() + bands[b].first * kScreenColumns);
  }
  if (look.shown) draw_pointer(presented_.data(), look.column, look.row);

  // Scaled into the window's surface, one output row at a time, converted
  // to whatever pixel format the window system gave it.
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  // A surface of 32-bit pixels laid out as the picture's (what a 24-bit
  // window system gives) takes the rows as they are: SDL's conversion
  // costs microseconds a row even between equal layouts.
  const bool same_layout = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                           surface->format->format == SDL_PIXELFORMAT_RGB888;
  const int scale = fit_.scale;
  const int left = std::max(fit_.x, 0);
  const int right = std::min(fit_.x + kScreenColumns * scale, surface->w);
  SDL_Rect rects[3];
  int rect_count = 0;
  if (left < right) {
    scaled_row_.resize(static_cast<size_t>(kScreenColumns) * scale);
    for (int b = 0; b < band_count; ++b) {
      int top = std::max(fit_.y + bands[b].first * scale, 0);
      int bottom = std::min(fit_.y + (bands[b].last + 1) * scale, surface->h);
      const uint32_t* picture_row = scaled_row_.data();
      for (int y = top; y < bottom; ++y) {
        if ((y - fit_.y) % scale == 0 || y == top) {
          const uint32_t* in =
              presented_.data() + ((y - fit_.y) / scale) * kScreenColumns;
          if (scale == 1) {
            picture_row = in;  // nothing to widen
          } else {
            for (int column = 0; column < kScreenColumns; ++column) {
              std::fill_n(scaled_row_.data() + column * scale, scale, in[column]);
            }
            picture_row = scaled_row_.data();
          }
        }
        auto* out = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<ptrdiff_t>(y) * surface->pitch +
                    left * surface->format->BytesPerPixel;
        const uint32_t* row = picture_row + (left - fit_.x);
        if (same_layout) {
          std::memcpy(out, row, static_cast<size_t>(right - left) * sizeof(uint32_t));
        } else {
          SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, row,
                            static_cast<int>(scaled_row_.size() * sizeof(uint32_t)),
                            surface->format->format, out, surface->pitch);
        }
      }
      if (top < bottom) rects[rect_count++] = {left, top, right - left, bottom - top};
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (rect_count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, rects, rect_count);
  }

  presented_generation_ = screen.generation();
  presented_pointer_ = look;
  force_present_ = false;
  due_ns_ = monotonic_ns() + frame_period_ns_;
  ++presents_;
  trace::presented(presented_generation_, frame_period_ns_);
}

void SdlBackend::rest(int64_t now) {
  // Nothing the program shows can change before the next input or the
  // next second of the clock; a picture still waiting for its frame wakes
  // the rest earlier.
  timespec wall = realtime();
  int64_t wake = now + (kNsPerSecond - wall.tv_nsec);
  if (picture_changed()) wake = std::min(wake, due_ns_);
  int64_t ms = (wake - now + 999999) / 1000000;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::clamp<int64_t>(ms, 1, 1000)));
  idle_polls_ = 0;
  next_pump_ns_ = 0;
  ++rests_;
}

}  // namespace platform
