// The Notepad: an empty window with size limits, a title bar and both
// scroll bars.
#pragma once

#include "tasks/task.h"
#include "wm/window.h"

extern Window* NotepadWindow;
void NotepadInit();
int16_t NotepadEvHandler(Event* event);
void NotepadReset();
