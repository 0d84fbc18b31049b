// The program's spine: start-up, the main loop, shut-down and the abort
// hook, on whichever platform backend the program entry installs.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "screen/input.h"
#include "shell/desktop_state.h"

// Runs the whole program on backend: start-up, loop, shut-down. Returns the
// exit status: kDesktopEnded after the loop or when the host ended it,
// kDesktopStartFailed when there was no mouse or no screen.
inline constexpr int kDesktopEnded = 0;
inline constexpr int kDesktopStartFailed = 1;
int RunDesktop(platform::Backend& backend);

// One pass of the main loop (for tools that step the loop themselves).
void MainLoopPass();
void UpdateStatusLine(const PointerState& state);
void HandlePress(const PointerState& state);
void AbortHook();

// Puts every subsystem of the desktop back to its load state: the desktop
// state record, the applications' own, the reference numbers and memory.
void ResetDesktopState();
