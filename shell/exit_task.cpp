// The Exit task: its icon ends the program (left button) or shows the
// status screen listing the task table and the window stack (right button).
#include "shell/exit_task.h"

#include "platform/platform.h"
#include "res/resources.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "shell/desktop_state.h"
#include "tasks/iconbar.h"
#include "wm/repaint.h"
#include "wm/stack.h"

int16_t ExitInit() { return RegisterTask("Exit", ExitEvHandler, ExitIcon, 0); }

int16_t ExitEvHandler(Event* event) {
  if (event == nullptr || event->type != EV_CLICK ||
      event->window != ICON_BAR_WINDOW) {
    return 1;
  }
  // Read before the status screen runs: its redraws reuse the shared event.
  const uint16_t buttons = event->buttons;
  if (buttons & BUTTON_LEFT) TheShell.QuitRequested = 1;
  if (buttons & BUTTON_RIGHT) ShowStatusScreen();
  return 1;
}

void ShowStatusScreen() {
  PointerHide();
  ScreenPaintDesktop();
  DrawTextF(0, 470, 15, "VELTRIN STATUS... ");
  DrawTextF(440, 470, 14, "[press a key to continue]");
  const int16_t y = ListTasks(430);
  ListWindows(static_cast<int16_t>(y - 40));
  // The key is left waiting: the main loop reads it and delivers it.
  while (!platform::key_waiting()) {
  }
  ScreenPaintDesktop();
  RedrawDesktop();
  WindowRedrawAll();
  PointerShow();
}
