// The Notepad: one ordinary window with size limits, a title bar and both
// scroll bars; it opens on a click on the icon and closes from its close icon.
#include "apps/notepad.h"

#include <cstdio>

#include "platform/memory.h"
#include "res/resources.h"
#include "wm/stack.h"
#include "wm/window.h"

Window* NotepadWindow = nullptr;

void NotepadReset() { NotepadWindow = nullptr; }

void NotepadInit() {
  if (RegisterTask("Notepad", NotepadEvHandler, NotepadIcon, 0) == 0) return;
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;  // the task stays, without a window
  window->x = 200;
  window->y = 180;
  window->w = 240;
  window->h = 120;
  window->min_w = 120;
  window->min_h = 120;
  window->max_w = 640;
  window->max_h = 480;
  window->reserved1 = 0;
  window->reserved2 = 0;
  window->flags = WF_TITLE | WF_RESERVED | WF_VSCROLL | WF_HSCROLL;
  window->frame_colour = -1;
  window->title_colour = -1;
  window->work_colour = -1;
  window->focus_colour = -1;
  window->thumb_colour = -1;
  window->trough_colour = -1;
  window->reserved3 = 2;
  std::snprintf(window->title, sizeof window->title, "%.31s", "Note-Pad");
  window->b_image = nullptr;
  window->c_image = nullptr;
  window->controls[0] = CONTROLS_UNSET;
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
