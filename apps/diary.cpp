// The Diary: one ordinary window with a title bar and both scroll bars; it
// opens on a click on the icon and closes from its close icon.
#include "apps/diary.h"

#include "platform/memory.h"
#include "res/resources.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

Window* DiaryWindow = nullptr;

void DiaryReset() { DiaryWindow = nullptr; }

void DiaryInit() {
  if (RegisterTask("Diary", DiaryEvHandler, DiaryIcon, 0) == 0) return;
  auto* window = static_cast<Window*>(platform::zero_alloc(sizeof(Window)));
  if (window == nullptr) return;  // the task stays, without a window
  WindowPrepare(window, 100, 200, 180, 240,
                WF_TITLE | WF_RESERVED | WF_VSCROLL | WF_HSCROLL, "Diary");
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
