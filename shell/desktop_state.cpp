// The one desktop state record and the names each room knows its part by.
#include "shell/desktop_state.h"

constinit DesktopState TheDesktop = DesktopLoadState();

ShellState& TheShell = TheDesktop.shell;
int16_t& ViewportHeight = TheDesktop.viewport_height;
TaskTable& TheTaskTable = TheDesktop.tasks;
Event& SharedEvent = TheDesktop.event;
WindowStack& TheWindowStack = TheDesktop.windows;
RepaintState& TheRepaintState = TheDesktop.repaint;
