// Window drawing against the layout of a window: every decoration compared
// pixel for pixel with a picture built from the layout's boxes, the redraw
// event with its work-area viewport, the image cache, erase and outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "res/resources.h"
#include "screen/image.h"
#include "screen/screen.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/draw.h"
#include "wm/stack.h"
#include "wm/window_cache.h"

namespace {

uint8_t ScreenAt(int x, int y) {
  return platform::gfx().pixel(x, SCREEN_HEIGHT - y);
}

// An expected screen, painted with y-up boxes (both edges included).
class Canvas {
 public:
  Canvas() : pixels_(CurrentScreen().pixels) {}

  void Set(int x, int y, int colour) {
    const int row = SCREEN_HEIGHT - y;
    if (x < 0 || x >= SCREEN_WIDTH || row < 0 || row >= SCREEN_HEIGHT) return;
    pixels_[row * SCREEN_WIDTH + x] = static_cast<uint8_t>(colour);
  }
  // Columns x0 ... x1 and rows y0 ... y1, in whichever order they come.
  void Box(int x0, int x1, int y0, int y1, int colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) Set(x, y, colour);
    }
  }
  // A box with a one-pixel border and a filled inside.
  void Cell(int x0, int x1, int y0, int y1, int border, int inside) {
    Box(x0, x1, y0, y1, border);
    Box(x0 + 1, x1 - 1, y0 + 1, y1 - 1, inside);
  }
  void Glyph(int n, int cx, int cy, int colour) {
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) {
        // The table's bytes are checked in resources_test.
        if (GlyphTable[n - 1][7 - i] & (0x80 >> j)) {
          Set(cx + 4 + j, cy + 4 + i, colour);
        }
      }
    }
  }
  // Text whose first cell has its top-left corner at (x, y).
  void Text(int x, int y, const char* text, int colour) {
    for (int k = 0; text[k] != '\0'; ++k) {
      const uint8_t* rows =
          platform::font_glyph(static_cast<uint8_t>(text[k]));
      for (int r = 0; r < 8; ++r) {
        for (int j = 0; j < 8; ++j) {
          if (rows[r] & (0x80 >> j)) Set(x + 8 * k + j, y - r, colour);
        }
      }
    }
  }

  // Empty when the screen matches; else the first difference and a count.
  std::string Diff() const {
    const std::vector<uint8_t> actual = CurrentScreen().pixels;
    int count = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); ++i) {
      if (actual[i] == pixels_[i]) continue;
      if (count++ == 0) {
        const int x = static_cast<int>(i % SCREEN_WIDTH);
        const int y = SCREEN_HEIGHT - static_cast<int>(i / SCREEN_WIDTH);
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                "): colour " + std::to_string(actual[i]) + ", expected " +
                std::to_string(pixels_[i]);
      }
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, " + first;
  }

 private:
  std::vector<uint8_t> pixels_;
};

struct Colours {
  int frame = 0, title = 6, work = 15, focus = 4, thumb = 6, trough = 14;
};

// The layout of a normalised window, painted in the order the elements lie
// on top of each other.
void PaintLayout(Canvas& c, const Window& win, const Colours& k, int tx) {
  const int x = win.x, y = win.y, w = win.w, h = win.h;
  const int ty = y + h - 16;
  const int sx = x + w - 16;
  const bool focus = (win.flags & WF_FOCUS) != 0;
  const int bar = focus ? k.focus : k.title;
  const bool back_close = !(win.flags & WF_NO_BACK_CLOSE);
  const bool scroll = (win.flags & (WF_VSCROLL | WF_HSCROLL)) != 0;

  c.Box(x, x + w, y, y, k.frame);
  c.Box(x, x + w, y + h, y + h, k.frame);
  c.Box(x, x, y, y + h, k.frame);
  c.Box(x + w, x + w, y, y + h, k.frame);
  if (!(win.flags & WF_NO_FILL)) {
    c.Box(x + 1, x + w - 1, y + 1, y + h - 1, k.work);
  }
  if (win.flags & WF_TITLE) {
    c.Cell(x, x + w, ty, y + h, k.frame, bar);
    c.Text(tx, ty + 11, win.title, k.frame);
    if (back_close) {
      c.Box(x + 16, x + 16, ty, y + h, k.frame);
      c.Glyph(1, x, ty, k.frame);
      c.Box(x + 32, x + 32, ty, y + h, k.frame);
      c.Glyph(2, x + 16, ty, k.frame);
    }
    if (scroll) {
      c.Box(sx, sx, ty, y + h, k.frame);
      c.Glyph(3, sx, ty, k.frame);
    }
  }
  if (win.flags & WF_VSCROLL) {
    c.Cell(sx, x + w, y, y + h - 16, k.frame, bar);
    c.Box(sx + 1, sx + 15, y + 32, y + h - 32, k.trough);
    c.Box(sx + 5, sx + 11, y + 37, y + h - 37, k.thumb);
    c.Box(sx, x + w, y + h - 32, y + h - 32, k.frame);
    c.Glyph(8, sx, y + h - 32, k.frame);
    c.Box(sx, x + w, y + 32, y + 32, k.frame);
    c.Glyph(9, sx, y + 16, k.frame);
    c.Box(sx, x + w, y + 16, y + 16, k.frame);
    c.Glyph(5, sx, y, k.frame);
  }
  if (win.flags & WF_HSCROLL) {
    c.Cell(x, x + w, y, y + 16, k.frame, bar);
    c.Box(x + 16, x + w - 32, y + 1, y + 15, k.trough);
    c.Box(x + 21, x + w - 37, y + 5, y + 11, k.thumb);
    c.Box(x + 16, x + 16, y, y + 16, k.frame);
    c.Glyph(6, x, y, k.frame);
    c.Box(x + w - 32, x + w - 32, y, y + 16, k.frame);
    c.Glyph(7, x + w - 32, y, k.frame);
    c.Box(x + w - 16, x + w - 16, y, y + 16, k.frame);
    c.Glyph(5, x + w - 16, y, k.frame);
  }
}

Window MakeWindow(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t flags,
                  const char* title = "") {
  return FixtureWindow(x, y, w, h, static_cast<uint16_t>(flags | WF_RESERVED),
                       title);
}

class DrawTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ScreenPaintDesktop();
  }

  // Draws the window on the desktop and compares the whole screen with the
  // layout; tx is the title's expected left edge.
  void ExpectLayout(Window win, const Colours& colours, int tx,
                    const char* shot = nullptr) {
    ScreenPaintDesktop();
    Canvas expected;
    PaintLayout(expected, win, colours, tx);
    WindowDraw(&win);
    if (shot != nullptr) SaveShot(shot);
    EXPECT_EQ(expected.Diff(), "")
        << "window (" << win.x << ", " << win.y << ", " << win.w << ", "
        << win.h << ") flags " << win.flags << " title \"" << win.title
        << "\"";
  }
};

constexpr uint16_t T = WF_TITLE;
constexpr uint16_t V = WF_VSCROLL;
constexpr uint16_t H = WF_HSCROLL;
constexpr uint16_t N = WF_NO_BACK_CLOSE;

TEST_F(DrawTest, PlainWindow) {
  // Title centred right of the icons: x + 32 + (100 - 32 - 40) / 2.
  ExpectLayout(MakeWindow(100, 100, 100, 80, T, "Clock"), {}, 146, "plain");
}

TEST_F(DrawTest, BothScrollBarsWithFocus) {
  // k = 3 cells: x + 32 + (240 - 48 - 32) / 2.
  ExpectLayout(MakeWindow(200, 150, 240, 180, T | V | H | WF_FOCUS, "Note"),
               {}, 312, "scrollbars-focus");
}

TEST_F(DrawTest, DecorationVariants) {
  struct Case {
    Window win;
    int tx;
  };
  const Case cases[] = {
      // Truncation toward zero: x + 32 + (37 - 32 - 16) / 2 = x + 27.
      {MakeWindow(400, 60, 37, 40, T, "Ab"), 427},
      // Centred over the whole width: x + (150 - 48) / 2.
      {MakeWindow(100, 300, 150, 60, T | N, "Centre"), 151},
      // Toggle icon with only the horizontal bar.
      {MakeWindow(20, 250, 200, 100, T | H, "Tog"), 116},
      {MakeWindow(300, 200, 120, 100, T | N | V, "NV"), 300 + (120 - 16 - 16) / 2},
      // Up arrow in the cell below the top without a title bar; the top
      // cell shows the work fill.
      {MakeWindow(50, 300, 120, 100, V), 0},
      {MakeWindow(300, 300, 100, 40, H), 0},
      // Thumb of height 0.
      {MakeWindow(450, 100, 80, 74, V | WF_FOCUS), 0},
      {MakeWindow(200, 60, 100, 60, WF_NO_FILL | T, "NoFill"),
       200 + 32 + (100 - 32 - 48) / 2},
  };
  for (const Case& c : cases) ExpectLayout(c.win, {}, c.tx);
}

// A thumb of negative size stays between its corners, inside the window.
TEST_F(DrawTest, ShortScrollBarsStayInside) {
  ExpectLayout(MakeWindow(50, 60, 120, 64, V), {}, 0);
  ExpectLayout(MakeWindow(300, 300, 48, 40, H), {}, 0);
  ExpectLayout(MakeWindow(100, 200, 64, 64, V | H), {}, 0);
}

TEST_F(DrawTest, EveryColourInItsPlace) {
  Window win = MakeWindow(150, 120, 260, 200, T | V | H, "Colours");
  win.frame_colour = 9;
  win.title_colour = 10;
  win.work_colour = 11;
  win.focus_colour = 12;
  win.thumb_colour = 13;
  win.trough_colour = 5;
  Colours colours{9, 10, 11, 12, 13, 5};
  const int tx = 150 + 32 + (260 - 48 - 56) / 2;
  ExpectLayout(win, colours, tx);
  win.flags |= WF_FOCUS;
  ExpectLayout(win, colours, tx);
}

TEST_F(DrawTest, DrawNormalisesFirst) {
  Window win = MakeWindow(-30, 10, 10, 10, T | V, "Moved");
  WindowDraw(&win);
  EXPECT_EQ(win.x, 0);
  EXPECT_EQ(win.y, 50);
  EXPECT_EQ(win.w, 66);
  EXPECT_EQ(win.h, 64);
  EXPECT_EQ(win.controls[0], nullptr);
  EXPECT_EQ(PixelAt(0, 50), 0);  // the frame's corner
}

struct Seen {
  int calls = 0;
  int16_t type = -1;
  Window* window = nullptr;
  int16_t viewport_height = 0;
  int mouse_level = 0;
  int16_t x = 0;
};
Seen g_seen;

// Paints its whole viewport, so the test can see where the viewport was.
int16_t PaintingTask(Event* event) {
  ++g_seen.calls;
  g_seen.type = event->type;
  g_seen.window = event->window;
  g_seen.viewport_height = ViewportHeight;
  g_seen.mouse_level = platform::mouse_level();
  g_seen.x = event->x;
  DrawBar(-100, -100, 1000, 1000, 13);
  return 1;
}

struct Extent {
  int left = 10000, right = -1, bottom = 10000, top = -1, count = 0;
};

Extent ExtentOf(uint8_t colour) {
  Extent e;
  for (int y = 1; y <= SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      if (ScreenAt(x, y) != colour) continue;
      ++e.count;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.bottom = std::min(e.bottom, y);
      e.top = std::max(e.top, y);
    }
  }
  return e;
}

TEST_F(DrawTest, OwnerPaintsTheWorkAreaWithThePointerHidden) {
  struct Case {
    uint16_t flags;
    int left, right, bottom, top;
  };
  // Window (100, 100, 200, 150).
  const Case cases[] = {
      {0, 101, 299, 101, 249},
      {T, 101, 299, 101, 233},
      {T | V, 101, 283, 101, 233},
      {T | V | H, 101, 283, 117, 233},
      {H, 101, 299, 117, 249},
  };
  ASSERT_EQ(RegisterTask("Paint", PaintingTask, nullptr, 0), 1);
  Window windows[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    windows[i] = MakeWindow(100, 100, 200, 150, cases[i].flags, "Work");
    ASSERT_EQ(WindowRegister(&windows[i]), 0);
  }
  platform::mouse_show();
  ASSERT_EQ(platform::mouse_level(), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ScreenPaintDesktop();
    g_seen = Seen{};
    SharedEvent.x = 77;  // not the redraw's to change
    WindowDraw(&windows[i]);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.type, EV_REDRAW);
    EXPECT_EQ(g_seen.window, &windows[i]);
    EXPECT_EQ(g_seen.x, 77);
    EXPECT_EQ(g_seen.viewport_height, c.top - c.bottom);
    EXPECT_LT(g_seen.mouse_level, 0);
    const Extent e = ExtentOf(13);
    EXPECT_EQ(e.left, c.left) << "flags " << c.flags;
    EXPECT_EQ(e.right, c.right) << "flags " << c.flags;
    EXPECT_EQ(e.bottom, c.bottom) << "flags " << c.flags;
    EXPECT_EQ(e.top, c.top) << "flags " << c.flags;
    EXPECT_EQ(e.count, (c.right - c.left + 1) * (c.top - c.bottom + 1));
    EXPECT_EQ(ViewportHeight, 480);
    EXPECT_EQ(platform::mouse_level(), 0);
  }
  // Back on the full screen: a bar at the bottom-left corner lands there.
  DrawBar(0, 1, 0, 0, 12);
  EXPECT_EQ(PixelAt(0, 1), 12);
}

TEST_F(DrawTest, UnregisteredWindowGetsNoEvent) {
  ASSERT_EQ(RegisterTask("Paint", PaintingTask, nullptr, 0), 1);
  g_seen = Seen{};
  Window win = MakeWindow(100, 100, 200, 150, T, "Loose");
  WindowDraw(&win);
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_EQ(platform::mouse_level(), -1);  // hidden before, hidden after
}

// A 64 x 40 picture of bands in the four shades with transparent bands
// between them (value 9), bottom row first.
std::vector<Image> MakePicture() {
  constexpr int kW = 64, kH = 40;
  std::vector<Image> image = {kW, kH};
  for (int i = 0; i < kH; ++i) {
    for (int j = 0; j < kW; ++j) {
      const int band = (i / 8 + j / 13) % 5;
      image.push_back(static_cast<Image>(band == 4 ? 9 : band));
    }
  }
  return image;
}
constexpr uint8_t kShade[4] = {0, 8, 7, 15};

void ExpectPicture(const std::vector<Image>& image, int ix, int iy,
                   int transparent_colour) {
  const int w = image[0], h = image[1];
  int wrong = 0;
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const uint8_t v = image[2 + static_cast<size_t>(i * w + j)];
      const int expected = v > 3 ? transparent_colour : kShade[v];
      if (ScreenAt(ix + j, iy + i) != expected && wrong++ == 0) {
        ADD_FAILURE() << "picture pixel (" << j << ", " << i << ") is "
                      << int{ScreenAt(ix + j, iy + i)} << ", expected "
                      << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(DrawTest, BackgroundImageIsCachedOnceAndRestoredWhereTheWindowIs) {
  const std::vector<Image> picture = MakePicture();
  Window win = MakeWindow(100, 100, 100, 80, T, "Pic");
  win.b_image = picture.data();
  const uint64_t before = platform::alloc_count();
  WindowDraw(&win);
  SaveShot("background");
  ASSERT_NE(win.c_image, nullptr);
  EXPECT_EQ(platform::alloc_count(), before + 1);
  ExpectPicture(picture, 101, 101, 15);
  void* const cache = win.c_image;

  // Moved and with another work colour: the block comes back as saved, one
  // column and one row beyond the picture included.
  ScreenPaintDesktop();
  win.x = 300;
  win.y = 200;
  win.work_colour = 12;
  WindowDraw(&win);
  SaveShot("background-moved");
  EXPECT_EQ(win.c_image, cache);
  EXPECT_EQ(platform::alloc_count(), before + 1);
  ExpectPicture(picture, 301, 201, 15);
  EXPECT_EQ(PixelAt(301 + 64, 201), 15);
  EXPECT_EQ(PixelAt(301, 201 + 40), 15);
  EXPECT_EQ(PixelAt(301 + 65, 201), 12);
  EXPECT_EQ(PixelAt(301, 201 + 41), 12);
  EXPECT_EQ(PixelAt(200, 150), 1);  // the old place is not touched
}

int g_cache_attempts = 0;

TEST_F(DrawTest, FailedCacheDrawsThePictureAndTriesAgain) {
  g_cache_attempts = 0;
  platform::set_alloc_failure([](uint64_t, size_t) {
    ++g_cache_attempts;
    return true;
  });
  const std::vector<Image> picture = MakePicture();
  Window win = MakeWindow(100, 100, 100, 80, T, "Pic");
  win.b_image = picture.data();
  WindowDraw(&win);
  EXPECT_EQ(win.c_image, nullptr);
  ExpectPicture(picture, 101, 101, 15);
  win.work_colour = 12;
  WindowDraw(&win);
  EXPECT_EQ(win.c_image, nullptr);
  ExpectPicture(picture, 101, 101, 12);  // drawn anew
  EXPECT_EQ(g_cache_attempts, 2);

  platform::set_alloc_failure(nullptr);
  WindowDraw(&win);
  EXPECT_NE(win.c_image, nullptr);
}

TEST_F(DrawTest, CacheSizesAndLimit) {
  Window win = MakeWindow(0, 60, 200, 200, 0);
  EXPECT_EQ(WindowCacheAlloc(&win, 1, 61, 112, 190), 6 + 4 * 15 * 191);
  EXPECT_NE(win.c_image, nullptr);

  // 38158 bytes: above the signed 16-bit limit.
  Window big = MakeWindow(0, 60, 400, 300, 0);
  const uint64_t before = platform::alloc_count();
  EXPECT_EQ(WindowCacheAlloc(&big, 0, 50, 300, 250), 0);
  EXPECT_EQ(big.c_image, nullptr);
  EXPECT_EQ(WindowCacheAlloc(&big, 0, 50, 639, 429), 0);  // above 65535
  EXPECT_EQ(big.c_image, nullptr);
  EXPECT_EQ(platform::alloc_count(), before);

  platform::set_alloc_failure([](uint64_t, size_t) { return true; });
  Window starved = MakeWindow(0, 60, 400, 300, 0);
  EXPECT_EQ(WindowCacheAlloc(&starved, 0, 50, 10, 10), 0);
  EXPECT_EQ(starved.c_image, nullptr);
}

TEST_F(DrawTest, CacheSaveAndRestoreExactly) {
  for (int i = 0; i < 40; ++i) {
    DrawLine(static_cast<int16_t>(200 + i), 100, static_cast<int16_t>(230 - i),
             140, static_cast<int16_t>(i % 16));
  }
  const std::vector<uint8_t> drawn = CurrentScreen().pixels;
  Window win = MakeWindow(0, 60, 200, 200, 0);
  ASSERT_NE(WindowCacheAlloc(&win, 195, 95, 41, 50), 0);
  WindowCacheSave(&win, 195, 95, 41, 50);

  DrawBar(150, 60, 200, 200, 7);
  WindowCacheRestore(&win, 195, 95, 50);
  const std::vector<uint8_t> restored = CurrentScreen().pixels;
  for (int y = 95; y <= 145; ++y) {
    for (int x = 195; x <= 236; ++x) {
      const size_t i = static_cast<size_t>((SCREEN_HEIGHT - y) * SCREEN_WIDTH + x);
      ASSERT_EQ(restored[i], drawn[i]) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(PixelAt(194, 120), 7);
  EXPECT_EQ(PixelAt(237, 120), 7);
  EXPECT_EQ(PixelAt(210, 94), 7);
  EXPECT_EQ(PixelAt(210, 146), 7);

  // Put back elsewhere, the block keeps its picture.
  WindowCacheRestore(&win, 400, 300, 50);
  for (int y = 0; y <= 50; ++y) {
    for (int x = 0; x <= 41; ++x) {
      const size_t i =
          static_cast<size_t>((SCREEN_HEIGHT - 95 - y) * SCREEN_WIDTH + 195 + x);
      ASSERT_EQ(PixelAt(400 + x, 300 + y), drawn[i]) << x << ", " << y;
    }
  }
}

TEST_F(DrawTest, EraseFillsTheRectangleWithDesktop) {
  DrawBar(0, 1, 640, 479, 5);
  Window win = MakeWindow(100, 100, 50, 30, 0);
  platform::mouse_show();
  WindowErase(&win);
  EXPECT_EQ(platform::mouse_level(), 0);
  const Extent e = ExtentOf(1);
  EXPECT_EQ(e.left, 100);
  EXPECT_EQ(e.right, 150);
  EXPECT_EQ(e.bottom, 100);
  EXPECT_EQ(e.top, 130);
  EXPECT_EQ(e.count, 51 * 31);
}

TEST_F(DrawTest, OutlineTwiceLeavesTheScreenAsItWas) {
  Window under = MakeWindow(120, 120, 200, 150, T | V | H, "Under");
  WindowDraw(&under);
  const Screen before = CurrentScreen();
  Window drag = MakeWindow(100, 100, 150, 100, 0);
  WindowDrawOutline(&drag);
  SaveShot("outline");
  const std::vector<uint8_t> once = CurrentScreen().pixels;
  int changed = 0;
  for (size_t i = 0; i < once.size(); ++i) {
    if (once[i] == before.pixels[i]) continue;
    ++changed;
    const int x = static_cast<int>(i % SCREEN_WIDTH);
    const int y = SCREEN_HEIGHT - static_cast<int>(i / SCREEN_WIDTH);
    EXPECT_TRUE(x == 100 || x == 250 || y == 100 || y == 200)
        << "(" << x << ", " << y << ") is off the outline";
    EXPECT_EQ(once[i], before.pixels[i] ^ 2);
  }
  EXPECT_GT(changed, 0);
  WindowDrawOutline(&drag);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, TestLabel("wm_draw")));
  // Drawing is solid and in copy mode again afterwards.
  DrawLine(10, 400, 20, 400, 5);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(PixelAt(x, 400), 5);
}

}  // namespace
