// The Diary: one ordinary window with a title bar and both scroll bars; it
// opens on a click on the icon and closes from its close icon.
#include "apps/diary.h"

#include <cstdio>

#include "platform/memory.h"
#include "res/resources.h"
#include "wm/stack.h"
#include "wm/window.h"

Window* DiaryWindow = nullptr;

void DiaryReset() { DiaryWindow = nullptr; }

void DiaryInit() {
  if (RegisterTask("Diary", DiaryEvHandler, DiaryIcon, 0) == 0) return;
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;  // the task stays, without a window
  window->x = 100;
  window->y = 200;
  window->w = 180;
  window->h = 240;
  window->min_w = -1;
  window->min_h = 0;
  window->max_w = -1;
  window->max_h = 0;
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
  std::snprintf(window->title, sizeof window->title, "%.31s", "Diary");
  window->b_image = nullptr;
  window->c_image = nullptr;
  window->controls[0] = CONTROLS_UNSET;
  DiaryWindow = window;
  WindowRegister(window);
}

int16_t DiaryEvHandler(Event* event) {
  if (DiaryWindow == nullptr) return 1;
  if (event->type == EV_CLOSE) {
    WindowClose(DiaryWindow);
  } else if (event->type == EV_CLICK && event->window == ICON_BAR_WINDOW) {
    WindowOpen(DiaryWindow);
  }
  return 1;
}
