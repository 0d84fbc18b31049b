// The SDL2 backend's window and services: video and the window's life,
// its size and full screen, the mouse's presence, the clock and console of
// the POSIX host and the ways the host asks the program to end.
#include "hosts/sdl/sdl_backend.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/kit/console_line.h"
#include "hosts/kit/window_size.h"
#include "hosts/sdl/sdl_trace.h"

namespace platform {
namespace {

constexpr int64_t kDefaultRefreshHz = 60;

// How an idle poll waits, chosen when building: 0, the program's own, rests
// until the next input or the next second; the benchmarks (bench/) build
// the other two to compare with: 1 never blocks, 2 waits up to 1 ms for
// input whenever no key is waiting.
#ifndef VELTRIN_SDL_POLL
#define VELTRIN_SDL_POLL 0
#endif
static_assert(VELTRIN_SDL_POLL >= 0 && VELTRIN_SDL_POLL <= 2);
constexpr WindowedHost::IdleWait kIdleWait =
    VELTRIN_SDL_POLL == 1   ? WindowedHost::IdleWait::kNeverBlock
    : VELTRIN_SDL_POLL == 2 ? WindowedHost::IdleWait::kWait1Ms
                            : WindowedHost::IdleWait::kRest;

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

// The display SDL was pointed at, for the line that says it could not be
// opened.
std::string display_tried() {
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  std::string tried;
  if (x11 != nullptr && x11[0] != '\0') tried = "the X display \"" + std::string(x11) + "\"";
  if (wayland != nullptr && wayland[0] != '\0') {
    tried += (tried.empty() ? "" : " or ") + std::string("the Wayland display \"") + wayland + "\"";
  }
  if (tried.empty()) tried = "a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return tried;
}

// reason: SDL's own words, or null.
void report_no_display(const char* reason) {
  std::string line = "veltrin: cannot open " + display_tried();
  if (reason != nullptr && reason[0] != '\0') line += std::string(" (SDL: ") + reason + ")";
  tell_user(line);
}

// SDL 2.26 wakes its own wait for events by sending an event to the window
// over a second X connection. One sent as the window closes can reach the
// X server after the window is gone; the error comes back as SDL closes
// that connection, after putting back the X error handler it found at its
// start, and Xlib's default handler ends the program with status 1. A
// wake-up that finds no window is no error of the program's: the handler
// in place before SDL starts lets exactly that pass and hands every other
// error on to the one that was there.
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction g_previous_x_handler = nullptr;

int forgive_event_to_no_window(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_previous_x_handler != nullptr ? g_previous_x_handler(display, error) : 0;
}

// Xlib is loaded at run time, as SDL loads it: the program does not link
// it, and a system without it has no X errors to handle.
void forgive_x_events_to_no_window() {
  static bool installed = false;
  if (installed) return;
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (xlib == nullptr) return;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  const auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
  if (set == nullptr) return;
  g_previous_x_handler = set(forgive_event_to_no_window);
  installed = true;  // Xlib stays loaded: the handler lives in it
}

// The signal watcher's wake-up for a poll resting in SDL's wait.
void wake_sdl(void* /*context*/) {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

}  // namespace

SdlBackend::SdlBackend(const DisplayRequest& request, KeptSettings kept)
    : WindowedHost(std::move(kept), kIdleWait), request_(request) {}

SdlBackend::~SdlBackend() {
  close_display();
  stop_video();
  SDL_Quit();
}

bool SdlBackend::start_video() {
  if (video_) return true;
  // Signals are the watcher's; SDL's own handlers would turn them into a
  // quit event only at its next pump.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  forgive_x_events_to_no_window();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    report_no_display(SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL falls back to a driver that shows nothing when no window system
  // answers: that is no display.
  if (driver == nullptr || (is_screenless(driver) && !named_by_user(driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report_no_display(nullptr);
    return false;
  }
  video_ = true;
  SDL_AddEventWatch(event_added, this);
  watching_events_ = true;
  events_pending_.store(true);
  return true;
}

void SdlBackend::stop_video() {
  if (!video_) return;
  if (watching_events_) SDL_DelEventWatch(event_added, this);
  watching_events_ = false;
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
  int largest = whole_scale(usable.w, usable.h);
  int scale = request_.scale > 0 ? request_.scale : largest;
  // A scale larger than the display holds would leave the icon bar out of
  // reach: it gives way, and a scale the command line asked for says so.
  const bool reduced = scale > largest;
  if (reduced && !kept_settings().scale_from_file) {
    SDL_Rect display = usable;
    SDL_GetDisplayBounds(0, &display);
    tell_user(scale_reduced_message(scale, display.w, display.h));
  }
  scale = std::min(scale, largest);
  // The window system's own shared-memory surface: only changed rows are
  // sent, where a GL-backed surface would redraw the whole window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("Veltrin", SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, kScreenColumns * scale,
                             kScreenRows * scale,
                             SDL_WINDOW_RESIZABLE |
                                 (request_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  usable_ = usable;
  set_windowed_scale(scale);
  largest_scale_ = largest;
  // A scale the user did not give on the command line gives way to the
  // window manager's frame.
  scale_gives_way_ = request_.scale == 0 || kept_settings().scale_from_file || reduced;
  // Started in full screen, the window is fitted when it leaves it.
  frame_fitted_ = false;
  if (window_ != nullptr) {
    SDL_SetWindowMinimumSize(window_, kScreenColumns, kScreenRows);
    fit_to_display();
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
  set_frame_period(kNsPerSecond / hz);
  measure_window();
  presentation_.invalidate();
  window_opened();
  // A signal wakes a wait that rests in SDL, which only a window can do.
  host_.set_wake(wake_sdl, nullptr);
  return true;
}

void SdlBackend::close_display() {
  trace::finish();
  // Let go of the signal watcher's wake-up first: it waits for one under
  // way, which SDL sends to the window and must not outlive it.
  host_.set_wake(nullptr, nullptr);
  if (window_ != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    // What the window queued is of no window opened later.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  window_ = nullptr;
  // SDL's video, and its connections to the window system, end with the
  // backend: after the program has finished its files (a recording's last
  // lines), since closing a connection is where Xlib reports the errors of
  // requests still unanswered, and its default handler ends the process.
}

void SdlBackend::measure_window() {
  int w = kScreenColumns, h = kScreenRows;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  set_window_measure(w, h, surface != nullptr ? surface->w : w,
                     surface != nullptr ? surface->h : h);
  show_title();
}

void SdlBackend::fit_to_display() {
  if (frame_fitted_) return;
  // The frame a window manager puts round the window must fit as well. It
  // is often told only after the window is shown, so this runs again at
  // window events until it is known; until then a display of 640 x 480 or
  // less either way is taken to be too small.
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool told =
      SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0;
  if (told) {
    largest_scale_ = whole_scale(usable_.w - left - right, usable_.h - top - bottom);
    show_title();  // the largest scale may be smaller now
  }
  if (fullscreen()) return;
  frame_fitted_ = told;
  if (scale_gives_way_ && windowed_scale() > largest_scale_) {
    set_windowed_scale(largest_scale_);
    awaiting_window_scale(largest_scale_);
    SDL_SetWindowSize(window_, kScreenColumns * largest_scale_, kScreenRows * largest_scale_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  // Too small a display for the window and its frame: full screen, so the
  // icon bar at the bottom is never cut off.
  if (too_small_for_window(usable_.w, usable_.h, told, left + right, top + bottom)) {
    frame_fitted_ = true;
    SDL_Rect display{0, 0, usable_.w, usable_.h};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    tell_user(too_small_message(display.w, display.h));
  }
}

bool SdlBackend::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlBackend::toggle_fullscreen() {
  const bool leaving = fullscreen();
  SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (leaving) {
    // Back to the window's own scale, through whatever sizes the window
    // system passes on the way; fitted to the frame if that is not known
    // yet (started in full screen).
    awaiting_window_scale(windowed_scale());
    SDL_SetWindowSize(window_, kScreenColumns * windowed_scale(), kScreenRows * windowed_scale());
    fit_to_display();
  }
  measure_window();
  presentation_.invalidate();
}

// The window system always has a pointer; when there is no window system
// at all, opening the display is what fails, and says so.
bool SdlBackend::mouse_present() { return true; }

TimeOfDay SdlBackend::time_of_day() { return PosixHost::time_of_day(); }

CalendarDate SdlBackend::date() { return PosixHost::date(); }

void SdlBackend::console_write(std::string_view text) {
  PosixHost::console_write(text);
}

}  // namespace platform
