// The part of a window under a point, and one pointer movement of a move or
// resize drag applied to the drag copy of a window.
#include "wm/parts.h"

#include <algorithm>

namespace {

int16_t Narrow(int value) { return static_cast<int16_t>(value); }

}  // namespace

// The order of the tests settles which cell owns a border line that two
// cells share.
WindowPart WindowPartAt(const Window* window, int16_t px, int16_t py) {
  const int x = window->x;
  const int y = window->y;
  const int w = window->w;
  const int h = window->h;
  const uint16_t flags = window->flags;
  const bool scroll = (flags & (WF_VSCROLL | WF_HSCROLL)) != 0;

  if ((flags & WF_TITLE) && py >= y + h - 16) {
    if (!(flags & WF_NO_BACK_CLOSE)) {
      if (px <= x + 16) return WP_BACK;
      if (px <= x + 32) return WP_CLOSE;
    }
    if (scroll && px >= x + w - 16) return WP_TOGGLE;
    return WP_TITLE;
  }
  if ((flags & WF_VSCROLL) && px >= x + w - 16) {
    if (py >= y + h - 16) return WP_TOGGLE;
    if (py >= y + h - 32) return WP_UP;
    if (py <= y + 16) return WP_RESIZE;
    if (py > y + 32) return WP_VSCROLL;
    return WP_DOWN;
  }
  if ((flags & WF_HSCROLL) && py <= y + 16) {
    if (px <= x + 16) return WP_LEFT;
    if (px >= x + w - 16) return WP_RESIZE;
    if (px < x + w - 32) return WP_HSCROLL;
    return WP_RIGHT;
  }
  return WP_WORK;
}

void WindowDragStep(Window* window, int16_t mode, int16_t dx, int16_t dy) {
  if (mode == DRAG_MOVE) {
    window->x = Narrow(window->x + dx);
    window->y = Narrow(window->y + dy);
    WindowNormalise(window, 1);
    return;
  }

  // Resize from the bottom-right corner: the bottom edge follows the
  // pointer, and whatever normalisation corrects is taken off so that the
  // top edge stays where it is. The top is measured before normalising, so a
  // size limit and the icon-bar limit met in the same step cannot pull it
  // down: the bottom sits at the limited height below the top, and no lower
  // than the icon bar.
  window->w = Narrow(window->w + dx);
  window->h = Narrow(window->h - dy);
  window->y = Narrow(window->y + dy);
  const int16_t y1 = window->y;
  const int16_t h1 = window->h;
  const int top = y1 + h1;
  WindowNormalise(window, 0);
  if (window->y != y1 || window->h != h1) {
    const int bottom = std::max<int>(top - window->h, ICON_BAR_HEIGHT);
    window->y = Narrow(bottom);
    window->h = Narrow(top - bottom);
  }
}

void WindowDragCopy(Window* copy, const Window* source) {
  *copy = Window{};
  copy->x = source->x;
  copy->y = source->y;
  copy->w = source->w;
  copy->h = source->h;
  copy->min_w = source->min_w;
  copy->min_h = source->min_h;
  copy->max_w = source->max_w;
  copy->max_h = source->max_h;
}
