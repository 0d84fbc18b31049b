// The Filer: an icon at the left end of the bar, and no window.
#pragma once

#include "tasks/task.h"

void FilerInit();
int16_t FilerEvHandler(Event* event);
