// Painting a window over whatever lies on the screen: frame, fill, title bar,
// scroll bars and the background image through its cache, then the owner
// paints the contents on EV_REDRAW, clipped to the work area.
#include "wm/draw.h"

#include "screen/image.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "tasks/iconbar.h"
#include "tasks/task.h"
#include "wm/stack.h"
#include "wm/window_cache.h"

namespace {

constexpr int16_t kDesktopColour = 1;
constexpr int16_t kOutlineColour = 2;

int16_t Narrow(int value) { return static_cast<int16_t>(value); }

void Line(int x1, int y1, int x2, int y2, int16_t colour) {
  DrawLine(Narrow(x1), Narrow(y1), Narrow(x2), Narrow(y2), colour);
}

void Bar(int x, int y, int w, int h, int16_t colour) {
  DrawBar(Narrow(x), Narrow(y), Narrow(w), Narrow(h), colour);
}

void Glyph(int16_t glyph, int x, int y, int16_t colour) {
  DrawGlyph(glyph, Narrow(x), Narrow(y), colour);
}

void DrawTitleBar(const Window& win, int16_t bar_colour) {
  const int16_t frame = win.frame_colour;
  const bool back_close = !(win.flags & WF_NO_BACK_CLOSE);
  const bool scroll = (win.flags & (WF_VSCROLL | WF_HSCROLL)) != 0;
  const int ty = win.y + win.h - CELL_SIZE;
  const int sx = win.x + win.w - CELL_SIZE;

  Bar(win.x, ty, win.w, CELL_SIZE, frame);
  Bar(win.x + 1, ty + 1, win.w - 2, CELL_SIZE - 2, bar_colour);

  // Centred in what the icon cells leave free.
  char title[sizeof win.title];
  const int length = WindowTitleText(&win, title);
  const int cells = (scroll ? 1 : 0) + (back_close ? 2 : 0);
  const int tx = win.x + (back_close ? 2 * CELL_SIZE : 0) +
                 (win.w - CELL_SIZE * cells - 8 * length) / 2;
  DrawText(Narrow(tx), Narrow(ty + 11), frame, title);

  if (back_close) {
    Line(win.x + 16, ty, win.x + 16, ty + 16, frame);
    Glyph(1, win.x, ty, frame);
    Line(win.x + 32, ty, win.x + 32, ty + 16, frame);
    Glyph(2, win.x + 16, ty, frame);
  }
  if (scroll) {
    Line(sx, ty, sx, ty + 16, frame);
    Glyph(3, sx, ty, frame);
  }
}

// A short window gives the thumb a negative height; the bar is then drawn
// between its two corners, which still lie inside the scroll bar.
void DrawVerticalBar(const Window& win, int16_t bar_colour) {
  const int16_t frame = win.frame_colour;
  const int y = win.y;
  const int h = win.h;
  const int sx = win.x + win.w - CELL_SIZE;

  Bar(sx, y, 16, h - 16, frame);
  Bar(sx + 1, y + 1, 14, h - 18, bar_colour);
  Bar(sx + 1, y + 32, 14, h - 64, win.trough_colour);
  Bar(sx + 5, y + 37, 6, h - 74, win.thumb_colour);
  Line(sx, y + h - 32, sx + 16, y + h - 32, frame);
  Glyph(8, sx, y + h - 32, frame);
  Line(sx, y + 32, sx + 16, y + 32, frame);
  Glyph(9, sx, y + 16, frame);
  Line(sx, y + 16, sx + 16, y + 16, frame);
  Glyph(5, sx, y, frame);
}

void DrawHorizontalBar(const Window& win, int16_t bar_colour) {
  const int16_t frame = win.frame_colour;
  const int x = win.x;
  const int y = win.y;
  const int w = win.w;

  Bar(x, y, w, 16, frame);
  Bar(x + 1, y + 1, w - 2, 14, bar_colour);
  Bar(x + 16, y + 1, w - 48, 14, win.trough_colour);
  Bar(x + 21, y + 5, w - 58, 6, win.thumb_colour);
  Line(x + 16, y, x + 16, y + 16, frame);
  Glyph(6, x, y, frame);
  Line(x + w - 32, y, x + w - 32, y + 16, frame);
  Glyph(7, x + w - 32, y, frame);
  Line(x + w - 16, y, x + w - 16, y + 16, frame);
  Glyph(5, x + w - 16, y, frame);
}

// The picture is drawn pixel by pixel once; afterwards the screen block it
// was drawn on is put back in one copy, wherever the window now stands.
void DrawBackground(Window* window) {
  const Image* image = window->b_image;
  const auto ix = Narrow(window->x + 1);
  const auto iy = Narrow(window->y + 1);
  const int16_t ih = image[1];
  if (window->c_image == nullptr) {
    DrawImage(ix, iy, 0, 0, image);
    const int16_t iw = image[0];
    if (WindowCacheAlloc(window, ix, iy, iw, ih) != 0) {
      WindowCacheSave(window, ix, iy, iw, ih);
    }
  } else {
    WindowCacheRestore(window, ix, iy, ih);
  }
}

}  // namespace

void WindowDraw(Window* window) {
  WindowNormalise(window, 1);
  PointerHide();
  const Window& win = *window;
  const int16_t bar_colour =
      (win.flags & WF_FOCUS) ? win.focus_colour : win.title_colour;

  DrawFrame(win.x, win.y, win.w, win.h, win.frame_colour);
  if (!(win.flags & WF_NO_FILL)) {
    Bar(win.x + 1, win.y + 1, win.w - 2, win.h - 2, win.work_colour);
  }
  if (win.flags & WF_TITLE) DrawTitleBar(win, bar_colour);
  if (win.flags & WF_VSCROLL) DrawVerticalBar(win, bar_colour);
  if (win.flags & WF_HSCROLL) DrawHorizontalBar(win, bar_colour);
  if (win.b_image != nullptr) DrawBackground(window);
  // Controls are not drawn: their look is part of the background image.

  if (WindowIsRegistered(window)) {
    WindowSetWorkViewport(window);
    SharedEvent.type = EV_REDRAW;
    SharedEvent.window = window;
    DispatchEvent(WindowOwner(window), &SharedEvent);
    ScreenFullViewport();
  }
  PointerShow();
}

void WindowErase(Window* window) {
  PointerHide();
  DrawBar(window->x, window->y, window->w, window->h, kDesktopColour);
  // The bar's top row, which a window may stand on, stays the bar's: a
  // whole repaint draws it so.
  if (window->y <= ICON_BAR_HEIGHT) DrawIconBarTopRow(window->x, window->w);
  PointerShow();
}

void WindowDrawOutline(Window* window) {
  PointerHide();
  DrawDragBox(window->x, window->y, Narrow(window->x + window->w),
              Narrow(window->y + window->h), kOutlineColour);
  PointerShow();
}

WorkArea WindowWorkArea(const Window* window) {
  int vx = window->x + 1;
  int vy = window->y + 1;
  int vw = window->w - 2;
  int vh = window->h - 2;
  if (window->flags & WF_TITLE) vh -= CELL_SIZE;
  if (window->flags & WF_VSCROLL) vw -= CELL_SIZE;
  if (window->flags & WF_HSCROLL) {
    vy += CELL_SIZE;
    vh -= CELL_SIZE;
  }
  return WorkArea{Narrow(vx), Narrow(vy), Narrow(vw), Narrow(vh)};
}

void WindowSetWorkViewport(Window* window) {
  const WorkArea area = WindowWorkArea(window);
  ScreenSetViewport(area.x, area.y, area.w, area.h);
}
