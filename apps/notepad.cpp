// The Notepad: one ordinary window with size limits, a title bar and both
// scroll bars; it opens on a click on the icon and closes from its close icon.
#include "apps/notepad.h"

#include "platform/memory.h"
#include "res/resources.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

Window* NotepadWindow = nullptr;

void NotepadReset() { NotepadWindow = nullptr; }

void NotepadInit() {
  if (RegisterTask("Notepad", NotepadEvHandler, NotepadIcon, 0) == 0) return;
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;  // the task stays, without a window
  WindowPrepare(window, 200, 180, 240, 120,
                WF_TITLE | WF_RESERVED | WF_VSCROLL | WF_HSCROLL, "Note-Pad");
  window->min_w = 120;
  window->min_h = 120;
  window->max_w = 640;
  window->max_h = 480;
  NotepadWindow = window;
  WindowRegister(window);
}

int16_t NotepadEvHandler(Event* event) {
  if (NotepadWindow == nullptr) return 1;
  if (event->type == EV_CLOSE) {
    WindowClose(NotepadWindow);
  } else if (event->type == EV_CLICK && event->window == ICON_BAR_WINDOW) {
    WindowOpen(NotepadWindow);
  }
  return 1;
}
