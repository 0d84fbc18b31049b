// The icon bar: a cream strip with a black edge along the bottom of the
// screen, one 40-pixel cell per task, filled from both ends by icon position.
#include "tasks/iconbar.h"

#include "platform/platform.h"
#include "screen/image.h"
#include "screen/screen.h"

namespace {

constexpr int16_t kCellWidth = 40;
constexpr int16_t kIconBottom = 8;
constexpr int16_t kEdgeColour = 0;

}  // namespace

void RedrawDesktop() {
  platform::gfx().clear_viewport();
  ScreenPaintDesktop();
  DrawIconBar();
}

void DrawIconBar() {
  ScreenWaitRetrace();
  DrawBar(0, 0, SCREEN_WIDTH, ICON_BAR_HEIGHT, kEdgeColour);
  DrawBar(1, 1, 637, 48, 3);

  int16_t x = 600;
  for (int16_t p = 1;; ++p) {
    const Image* icon = IconAtPos(p);
    if (icon == nullptr) break;
    DrawImage(x, kIconBottom, 1, 1, icon);
    x = static_cast<int16_t>(x - kCellWidth);
  }
  x = 0;
  for (int16_t p = -1;; --p) {
    const Image* icon = IconAtPos(p);
    if (icon == nullptr) break;
    DrawImage(x, kIconBottom, 1, 1, icon);
    x = static_cast<int16_t>(x + kCellWidth);
  }
}

void DrawIconBarTopRow(int16_t x, int16_t w) {
  DrawBar(x, ICON_BAR_HEIGHT, w, 0, kEdgeColour);
}

EvHandler IconBarHit(int16_t x) {
  const int16_t position = x < 120 ? static_cast<int16_t>(-(x / 40 + 1))
                                   : static_cast<int16_t>(16 - x / 40);
  return HandlerAtPos(position);
}

void IconBarPress(int16_t x, int16_t y, uint16_t buttons) {
  const EvHandler handler = IconBarHit(x);
  if (handler == nullptr) return;
  DispatchClick(handler, x, y, buttons, ICON_BAR_WINDOW, 0);
}
