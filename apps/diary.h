// The Diary: an empty window with a title bar and both scroll bars.
#pragma once

#include "tasks/task.h"
#include "wm/window.h"

extern Window* DiaryWindow;
void DiaryInit();
int16_t DiaryEvHandler(Event* event);
void DiaryReset();
