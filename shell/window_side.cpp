// The window side of the main loop: the window text of the status line,
// presses on a window's parts with the move and resize drags, and key
// delivery to the owner of the focused window.
#include "shell/window_side.h"

#include <cstdio>

#include "screen/input.h"
#include "screen/screen.h"
#include "shell/desktop_state.h"
#include "tasks/task.h"
#include "wm/draw.h"
#include "wm/parts.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

// Status-line labels by part code; work and any unnamed code are handled
// apart.
const char* PartLabel(WindowPart part) {
  switch (part) {
    case WP_BACK:
      return ", back";
    case WP_CLOSE:
      return ", close";
    case WP_TOGGLE:
      return ", toggle";
    case WP_RESIZE:
      return ", resize";
    case WP_LEFT:
      return ", left";
    case WP_RIGHT:
      return ", right";
    case WP_UP:
      return ", up";
    case WP_DOWN:
      return ", down";
    case WP_VSCROLL:
      return ", vscroll";
    case WP_HSCROLL:
      return ", hscroll";
    case WP_TITLE:
      return ", title";
    default:
      return "";
  }
}

// Runs a move or resize drag of window on its drag copy until the left
// button is up, then gives the window the copy's geometry. The pointer is
// read into the shell's own states, so the pass that started the drag sees
// the release as already known.
void DragWindow(Window* window, int16_t mode) {
  Window copy{};
  WindowDragCopy(&copy, window);
  WindowDrawOutline(&copy);
  PointerState& now = TheShell.now;
  PointerState& before = TheShell.before;
  before = now;
  TheShell.drag_window = window;
  do {
    MouseRead(&now);
    if (now.x != before.x || now.y != before.y) {
      WindowDrawOutline(&copy);
      WindowDragStep(&copy, mode, static_cast<int16_t>(now.x - before.x),
                     static_cast<int16_t>(now.y - before.y));
      WindowDrawOutline(&copy);
    }
    before = now;
  } while ((now.buttons & BUTTON_LEFT) != 0);
  TheShell.drag_window = nullptr;
  WindowDrawOutline(&copy);
  WindowSetGeometry(window, &copy);
}

}  // namespace

void StatusWindowText(int16_t x, int16_t y) {
  Window* window = WindowAt(x, y);
  if (window == nullptr) return;
  const WindowPart part = WindowPartAt(window, x, y);
  char label[24];
  if (part == WP_WORK) {
    const int16_t control = ControlAt(window, x, y);
    if (control >= 0) {
      std::snprintf(label, sizeof label, ", icon %d", control);
    } else {
      std::snprintf(label, sizeof label, "%s", ", work");
    }
  } else {
    std::snprintf(label, sizeof label, "%s", PartLabel(part));
  }
  char title[sizeof window->title];
  WindowTitleText(window, title);
  char text[sizeof title + sizeof label];
  std::snprintf(text, sizeof text, "%s%s", title, label);
  DrawText(120, 478, 4, text);
}

int16_t WindowPress(int16_t x, int16_t y, uint16_t buttons) {
  Window* window = WindowAt(x, y);
  if (window == nullptr) return 0;
  switch (WindowPartAt(window, x, y)) {
    case WP_WORK:
      DispatchClick(WindowOwner(window), x, y, buttons, window,
                    ControlAt(window, x, y));
      break;
    case WP_BACK:
      WindowToBack(window);
      WindowRedrawOverlapping(window);
      break;
    case WP_CLOSE: {
      // The owner decides whether the window closes.
      const EvHandler owner = WindowOwner(window);
      SharedEvent.type = EV_CLOSE;
      SharedEvent.window = window;
      DispatchEvent(owner, &SharedEvent);
      break;
    }
    case WP_RESIZE:
      DragWindow(window, DRAG_RESIZE);
      break;
    case WP_TITLE:
      // Nothing is painted here: the window is drawn in front when the
      // drag gives it its new geometry.
      WindowToFront(window);
      DragWindow(window, DRAG_MOVE);
      break;
    default:
      // The toggle icon and the scroll-bar parts have no action.
      break;
  }
  return 1;
}

void DeliverKey(uint16_t code) {
  // 0 is no key at all; the event never carries it.
  if (code == 0) return;
  const EvHandler owner = FocusedOwner();
  if (owner == nullptr) return;
  SharedEvent.type = EV_KEY;
  SharedEvent.key = code;
  DispatchEvent(owner, &SharedEvent);
}
