// The SDL backend on SDL's dummy video driver: synthesised SDL events into
// the mouse and keyboard services, the picture it presents, its rest when
// idle and the ways the host ends the program.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/kit/console_line.h"
#include "hosts/kit/view.h"

namespace {

using platform::SdlBackend;
using Bytes = std::vector<uint8_t>;

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = std::make_unique<SdlBackend>();
    platform::install(backend_.get());
    platform::graphics_enter();
    ASSERT_TRUE(platform::in_graphics()) << SDL_GetError();
  }
  void TearDown() override {
    platform::graphics_leave();
    platform::install(nullptr);
    backend_.reset();
  }

  SdlBackend& backend() { return *backend_; }
  Uint32 window_id() { return SDL_GetWindowID(backend_->window()); }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void KeyDown(SDL_Keycode key, uint16_t mod,
               SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window_id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    Push(e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_id();
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window_id();
    e.window.event = what;
    Push(e);
  }
  // Every key byte waiting now.
  Bytes Keys() {
    Bytes out;
    while (backend_->key_waiting()) out.push_back(backend_->read_key_byte());
    return out;
  }
  // Lets the next frame come and presents what changed.
  void PresentNow() {
    backend_->wait_retrace();
    backend_->key_waiting();
  }
  uint32_t Shown(int column, int row) {
    return backend_->presented()[row * platform::kScreenColumns + column];
  }

 private:
  std::unique_ptr<SdlBackend> backend_;
};

uint32_t Argb(const platform::Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The window opens at a whole multiple of 640 x 480 (the dummy display is
// smaller than 1280 x 960, so at 1) with the system's title.
TEST_F(SdlBackendTest, WindowIsTitledAndSizedToTheScreen) {
  int w = 0, h = 0;
  SDL_GetWindowSize(backend().window(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_STREQ(SDL_GetWindowTitle(backend().window()), "Veltrin");
}

TEST(SdlViewTest, WholeScaleAndCentring) {
  EXPECT_EQ(platform::whole_scale(640, 480), 1);
  EXPECT_EQ(platform::whole_scale(300, 200), 1);   // never below 1
  EXPECT_EQ(platform::whole_scale(1280, 1024), 2);
  EXPECT_EQ(platform::whole_scale(1920, 1080), 2);  // height decides
  EXPECT_EQ(platform::whole_scale(3840, 2160), 4);
  platform::PictureFit fit = platform::fit_picture(1400, 1000);
  EXPECT_EQ(fit.scale, 2);
  EXPECT_EQ(fit.x, 60);
  EXPECT_EQ(fit.y, 20);
}

// Window points to device positions: scaled, letterboxed, high-density,
// and held at the nearest edge off the picture.
TEST(SdlViewTest, WindowPointsMapToDevicePositions) {
  struct Case {
    int window_w, window_h, output_w, output_h, x, y;
    int16_t column, row;
  } cases[] = {
      {640, 480, 640, 480, 0, 0, 0, 0},
      {640, 480, 640, 480, 639, 479, 639, 479},
      {1280, 960, 1280, 960, 1, 1, 0, 0},
      {1280, 960, 1280, 960, 1279, 959, 639, 479},
      {1280, 960, 1280, 960, 401, 201, 200, 100},
      {1400, 1000, 1400, 1000, 60, 20, 0, 0},      // picture's first pixel
      {1400, 1000, 1400, 1000, 59, 19, 0, 0},      // border: held at edge
      {1400, 1000, 1400, 1000, 1340, 980, 639, 479},
      {1400, 1000, 1400, 1000, 700, -30, 320, 0},  // above the window
      {1400, 1000, 1400, 1000, -5, 500, 0, 240},
      {1400, 1000, 1400, 1000, 5000, 5000, 639, 479},
      {640, 480, 1280, 960, 320, 240, 320, 240},   // two pixels a point
  };
  for (const Case& c : cases) {
    platform::PictureFit fit = platform::fit_picture(c.output_w, c.output_h);
    platform::DevicePoint p = platform::device_point(
        fit, c.window_w, c.window_h, c.output_w, c.output_h, c.x, c.y);
    EXPECT_EQ(p.column, c.column) << c.x << "," << c.y << " in " << c.window_w;
    EXPECT_EQ(p.row, c.row) << c.x << "," << c.y << " in " << c.window_w;
  }
}

TEST_F(SdlBackendTest, MotionAndButtonsReachTheMouseService) {
  Motion(5, 7);
  platform::MouseReading r = backend().read_mouse();
  EXPECT_EQ(r.column, 5);
  EXPECT_EQ(r.row, 7);
  EXPECT_EQ(r.buttons, 0);

  Motion(-40, 900);  // dragged out of the window: held at the edge
  r = backend().read_mouse();
  EXPECT_EQ(r.column, 0);
  EXPECT_EQ(r.row, 479);

  struct Step {
    Uint8 button;
    bool down;
    uint16_t device_buttons;
  } steps[] = {
      {SDL_BUTTON_LEFT, true, platform::kDeviceButtonLeft},
      {SDL_BUTTON_RIGHT, true, 3},
      {SDL_BUTTON_MIDDLE, true, 7},
      {SDL_BUTTON_LEFT, false, 6},
      {SDL_BUTTON_X1, true, 6},  // no such button on the PC mouse
      {SDL_BUTTON_RIGHT, false, platform::kDeviceButtonMiddle},
      {SDL_BUTTON_MIDDLE, false, 0},
  };
  for (const Step& s : steps) {
    Button(s.button, s.down, 100, 200);
    r = backend().read_mouse();
    EXPECT_EQ(r.buttons, s.device_buttons) << int{s.button} << " " << s.down;
    EXPECT_EQ(r.column, 100);
    EXPECT_EQ(r.row, 200);
  }
}

// A click whose press and release are both queued by the time of a read is
// still seen: the release waits for the next read, and so does the motion
// after it, so the press is reported where it happened.
TEST_F(SdlBackendTest, AQueuedClickIsSeenByTwoReads) {
  Motion(10, 10);
  Button(SDL_BUTTON_LEFT, true, 20, 30);
  Button(SDL_BUTTON_LEFT, false, 20, 30);
  Motion(300, 300);
  KeyDown(SDLK_ESCAPE, KMOD_NONE);

  // A key behind the held mouse events still arrives.
  EXPECT_TRUE(backend().key_waiting());
  platform::MouseReading r = backend().read_mouse();
  EXPECT_EQ(r.buttons, platform::kDeviceButtonLeft);
  EXPECT_EQ(r.column, 20);
  EXPECT_EQ(r.row, 30);
  r = backend().read_mouse();
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(r.column, 20);
  r = backend().read_mouse();
  EXPECT_EQ(r.column, 300);
  EXPECT_EQ(Keys(), Bytes{27});
}

// Key presses in the bytes a PC keyboard delivers.
TEST_F(SdlBackendTest, KeyPressesGivePcBytes) {
  struct Case {
    SDL_Keycode key;
    uint16_t mod;
    Bytes bytes;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, {13}},
      {SDLK_KP_ENTER, KMOD_NONE, {13}},
      {SDLK_RETURN, KMOD_LCTRL, {10}},
      {SDLK_BACKSPACE, KMOD_NONE, {8}},
      {SDLK_BACKSPACE, KMOD_RCTRL, {127}},
      {SDLK_TAB, KMOD_NONE, {9}},
      {SDLK_TAB, KMOD_LSHIFT, {0, 0x0F}},
      {SDLK_ESCAPE, KMOD_NONE, {27}},
      {SDLK_a, KMOD_LCTRL, {1}},
      {SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, {26}},
      {SDLK_x, KMOD_LALT, {0, 0x2D}},
      {SDLK_a, KMOD_NONE, {}},   // typed: arrives as text
      {SDLK_a, KMOD_RALT, {}},   // AltGr types text too
      {SDLK_SPACE, KMOD_LCTRL, {32}},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, {27}},
      {SDLK_F1, KMOD_NONE, {0, 0x3B}},
      {SDLK_F10, KMOD_LSHIFT, {0, 0x5D}},
      {SDLK_F12, KMOD_LCTRL, {0, 0x8A}},
      {SDLK_F1, KMOD_LALT, {0, 0x68}},
      {SDLK_UP, KMOD_NONE, {0, 0x48}},
      {SDLK_UP, KMOD_LSHIFT, {0, 0x48}},
      {SDLK_UP, KMOD_LCTRL, {0, 0x8D}},
      {SDLK_DOWN, KMOD_LCTRL, {0, 0x91}},
      {SDLK_LEFT, KMOD_LALT, {0, 0x9B}},
      {SDLK_HOME, KMOD_NONE, {0, 0x47}},
      {SDLK_END, KMOD_LCTRL, {0, 0x75}},
      {SDLK_PAGEUP, KMOD_NONE, {0, 0x49}},
      {SDLK_PAGEDOWN, KMOD_LCTRL, {0, 0x76}},
      {SDLK_INSERT, KMOD_NONE, {0, 0x52}},
      {SDLK_DELETE, KMOD_NONE, {0, 0x53}},
      {SDLK_DELETE, KMOD_LCTRL, {0, 0x93}},
      {SDLK_1, KMOD_LALT, {0, 0x78}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
      // The numeric keypad: with Num Lock the digits come as text; without
      // it (or with Shift turning it round) the keys are the editing keys.
      {SDLK_KP_8, KMOD_NONE, {0, 0x48}},
      {SDLK_KP_8, KMOD_NUM, {}},
      {SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, {0, 0x48}},
      {SDLK_KP_8, KMOD_LSHIFT, {}},
      {SDLK_KP_4, KMOD_NUM | KMOD_LCTRL, {0, 0x73}},
      {SDLK_KP_PERIOD, KMOD_NONE, {0, 0x53}},
      {SDLK_KP_0, KMOD_NONE, {0, 0x52}},
      {SDLK_KP_5, KMOD_NONE, {}},
      {SDLK_KP_PLUS, KMOD_NONE, {}},  // text
  };
  for (const Case& c : cases) {
    KeyDown(c.key, c.mod);
    EXPECT_EQ(Keys(), c.bytes) << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

// Typed text in Latin-1; what the left Alt or Ctrl types is not text.
TEST_F(SdlBackendTest, TypedTextGivesLatin1) {
  struct Case {
    uint16_t mod;
    const char* text;
    Bytes bytes;
  } cases[] = {
      {KMOD_NONE, "A", {65}},
      {KMOD_LSHIFT, "1+2=", {'1', '+', '2', '='}},
      {KMOD_NONE, " ", {32}},
      {KMOD_NONE, "\xC3\x97", {0xD7}},  // multiplication sign
      {KMOD_NONE, "\xC3\xB7", {0xF7}},  // division sign
      {KMOD_RALT, "\xC2\xB5", {0xB5}},  // AltGr: micro sign
      {KMOD_NONE, "\xE2\x82\xAC", {}},  // euro sign: not in Latin-1
      {KMOD_NONE, "a\xF0\x9F\x98\x80z", {'a', 'z'}},
      {KMOD_NONE, "\x7F", {}},
      {KMOD_LCTRL, "1", {}},
      {KMOD_LALT, "x", {}},
  };
  for (const Case& c : cases) {
    KeyDown(SDLK_UNKNOWN, c.mod);  // the press that typed it
    Text(c.text);
    EXPECT_EQ(Keys(), c.bytes) << c.text << " mod " << c.mod;
  }
}

// The keypad is taken by its physical keys: whatever the layout calls the
// decimal key or types on it, it gives '.' with Num Lock and Delete
// without, and the text it types is not taken as well.
TEST_F(SdlBackendTest, KeypadDecimalGivesAPointOnEveryLayout) {
  KeyDown(SDLK_KP_COMMA, KMOD_NUM, SDL_SCANCODE_KP_PERIOD);
  Text(",");
  EXPECT_EQ(Keys(), Bytes{'.'});
  KeyDown(SDLK_KP_PERIOD, KMOD_NONE, SDL_SCANCODE_KP_PERIOD);
  EXPECT_EQ(Keys(), (Bytes{0, 0x53}));
  KeyDown(SDLK_UP, KMOD_NONE, SDL_SCANCODE_KP_8);
  EXPECT_EQ(Keys(), (Bytes{0, 0x48}));
  KeyDown(SDLK_UNKNOWN, KMOD_NONE);  // the next press types text again
  Text("a");
  EXPECT_EQ(Keys(), Bytes{'a'});
}

// The type-ahead can be looked at without a poll (a recorder does).
TEST_F(SdlBackendTest, BufferedKeyBytesAreCountedWithoutPolling) {
  KeyDown(SDLK_F1, KMOD_NONE);
  EXPECT_EQ(backend().key_bytes_buffered(), 0u);  // not taken from SDL yet
  EXPECT_TRUE(backend().key_waiting());
  EXPECT_EQ(backend().key_bytes_buffered(), 2u);
  EXPECT_EQ(backend().read_key_byte(), 0);
  EXPECT_EQ(backend().key_bytes_buffered(), 1u);
  EXPECT_EQ(Keys(), Bytes{0x3B});
}

TEST_F(SdlBackendTest, AltEnterTogglesFullScreenAndIsNoKey) {
  KeyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(Keys(), Bytes{});
  EXPECT_NE(SDL_GetWindowFlags(backend().window()) & SDL_WINDOW_FULLSCREEN, 0u);
  KeyDown(SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_EQ(Keys(), Bytes{});
  EXPECT_EQ(SDL_GetWindowFlags(backend().window()) & SDL_WINDOW_FULLSCREEN, 0u);
}

// The pointer is drawn over the picture while the level is 0 and never
// into the screen memory; the picture takes its colours from the palette.
TEST_F(SdlBackendTest, PresentationShowsPaletteColoursAndThePointer) {
  platform::Raster& screen = platform::gfx();
  screen.set_fill_colour(3);
  screen.fill_rect(0, 0, 639, 479);
  screen.set_palette_entry(3, 240, 240, 230);
  Motion(100, 50);
  backend().read_mouse();
  PresentNow();
  const uint32_t cream = 0xFFF0F0E6u;
  EXPECT_EQ(Shown(100, 50), cream);  // hidden at level -1
  EXPECT_EQ(Shown(639, 479), cream);

  platform::mouse_show();
  PresentNow();
  EXPECT_EQ(Shown(100, 50), 0xFF000000u);     // the hot spot: outline
  EXPECT_EQ(Shown(101, 53), 0xFFFFFFFFu);     // inside the arrow
  EXPECT_EQ(Shown(99, 50), cream);            // left of the tip
  EXPECT_EQ(Shown(100 + platform::kPointerWidth, 50), cream);
  EXPECT_EQ(screen.pixel(100, 50), 3);        // screen memory untouched
  EXPECT_EQ(screen.pixel(101, 53), 3);

  // The pointer moves with the mouse, and at the edge it is clipped.
  Motion(639, 479);
  backend().read_mouse();
  PresentNow();
  EXPECT_EQ(Shown(100, 50), cream);
  EXPECT_EQ(Shown(639, 479), 0xFF000000u);

  // A palette change recolours every pixel of that index.
  screen.set_palette_entry(3, 10, 20, 30);
  PresentNow();
  EXPECT_EQ(Shown(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(Shown(320, 240), 0xFF0A141Eu);

  platform::mouse_hide();
  PresentNow();
  EXPECT_EQ(Shown(639, 479), 0xFF0A141Eu);
}

TEST_F(SdlBackendTest, PresentsOnlyWhenSomethingChanged) {
  PresentNow();
  uint64_t shown = backend().present_count();
  for (int i = 0; i < 10; ++i) PresentNow();
  EXPECT_EQ(backend().present_count(), shown);

  platform::gfx().plot(3, 4, 14);
  PresentNow();
  EXPECT_EQ(backend().present_count(), shown + 1);
  EXPECT_EQ(Shown(3, 4), Argb(platform::kDefaultPalette[14]));

  // Drawn again within the same frame: shown at the next frame, not now.
  platform::gfx().plot(5, 4, 14);
  backend().key_waiting();
  EXPECT_EQ(backend().present_count(), shown + 1);
  PresentNow();
  EXPECT_EQ(backend().present_count(), shown + 2);
  EXPECT_EQ(Shown(5, 4), Argb(platform::kDefaultPalette[14]));
}

// An untouched desktop rests after many polls without input; a waiting key
// or fresh input keeps it spinning.
TEST_F(SdlBackendTest, RestsOnlyWhenIdleForManyPolls) {
  PresentNow();
  KeyDown(SDLK_ESCAPE, KMOD_NONE);
  for (uint64_t i = 0; i < 2 * platform::kRestPolls; ++i) backend().key_waiting();
  EXPECT_EQ(backend().rest_count(), 0u);  // the key is still waiting
  EXPECT_EQ(Keys(), Bytes{27});

  for (uint64_t i = 0; i + 10 < platform::kRestPolls; ++i) backend().read_mouse();
  Motion(1, 1);
  for (uint64_t i = 0; i + 10 < platform::kRestPolls; ++i) backend().read_mouse();
  EXPECT_EQ(backend().rest_count(), 0u);

  for (uint64_t i = 0; i < 2 * platform::kRestPolls; ++i) backend().read_mouse();
  EXPECT_GE(backend().rest_count(), 1u);
}

TEST_F(SdlBackendTest, WindowCloseEndsThroughTheAbortHook) {
  static int hook_calls;
  hook_calls = 0;
  platform::set_abort_hook([] { ++hook_calls; });
  EXPECT_FALSE(platform::key_waiting());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_THROW(platform::key_waiting(), platform::HostEnded);
  EXPECT_THROW(platform::mouse_read(), platform::HostEnded);
  EXPECT_EQ(hook_calls, 1);
}

// A line for the user after console text that stopped inside a line
// starts on a fresh line when both go to one file (a terminal), and only
// then.
TEST_F(SdlBackendTest, UserLinesStartOnAFreshLineAfterTheConsole) {
  const std::string dir = testing::TempDir();
  struct Case {
    bool one_file;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {true, "Veltrin starting...\nveltrin: a line\nmore\nveltrin: a line\n", ""},
      {false, "Veltrin starting...more\n", "veltrin: a line\nveltrin: a line\n"},
  };
  for (const Case& c : cases) {
    const std::string out_path = dir + "fresh-line.out";
    const std::string err_path = dir + "fresh-line.err";
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    std::FILE* out = std::fopen(out_path.c_str(), "w");
    std::FILE* err = c.one_file ? out : std::fopen(err_path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    backend().console_write("Veltrin starting...");
    platform::tell_user("veltrin: a line");
    backend().console_write("more\n");
    platform::tell_user("veltrin: a line");
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);
    std::fclose(out);
    if (!c.one_file) std::fclose(err);
    const auto read = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(out_path), c.out) << c.one_file;
    if (!c.one_file) {
      EXPECT_EQ(read(err_path), c.err);
    }
  }
}

TEST_F(SdlBackendTest, TerminationSignalsEndTheProgram) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    TearDown();
    SetUp();
    EXPECT_FALSE(backend().end_requested());
    ASSERT_EQ(kill(getpid(), signal_number), 0);
    // Taken by the watcher thread; a poll resting in SDL's wait is woken.
    for (int i = 0; i < 200000 && !backend().end_requested(); ++i) {
      backend().read_mouse();
    }
    EXPECT_TRUE(backend().end_requested()) << signal_number;
  }
}

// Without a display SDL falls back to a driver that shows nothing; that
// is accepted only when asked for by name.
TEST(SdlDisplayTest, UnnamedScreenlessDriverIsNoDisplay) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  SdlBackend backend;
  EXPECT_FALSE(backend.open_display());
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(backend.open_display());
  backend.close_display();
}

TEST(SdlClockTest, ClockReadsLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  SdlBackend backend;
  time_t before = time(nullptr);
  platform::TimeOfDay t = backend.time_of_day();
  platform::CalendarDate d = backend.date();
  tm utc{};
  gmtime_r(&before, &utc);
  EXPECT_EQ(t.hour, utc.tm_hour);
  EXPECT_EQ(d.year, utc.tm_year + 1900);
  EXPECT_EQ(d.month, utc.tm_mon + 1);
  EXPECT_EQ(d.day, utc.tm_mday);
  EXPECT_LT(t.hundredths, 100);
}

}  // namespace
