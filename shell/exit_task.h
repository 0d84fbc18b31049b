// The Exit task: a left press on its icon ends the program, a right press
// shows the status screen with the task table and the window stack.
#pragma once

#include <cstdint>

#include "tasks/task.h"

int16_t ExitInit();
int16_t ExitEvHandler(Event* event);
void ShowStatusScreen();
