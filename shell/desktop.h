// The program's spine: start-up, the main loop, shut-down and the abort
// hook, on whichever platform backend the program entry installs.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "screen/input.h"
#include "shell/desktop_state.h"

// The desktop as a start-up that succeeded leaves it, for a fuzzer that
// begins each run there instead of starting again (start-up does the same
// every time). Its memory blocks are in its own keeping: a reset leaves
// them, so runs from a fresh start may come between.
struct DesktopSnapshot;
using StartedDesktop = std::shared_ptr<const DesktopSnapshot>;

// Runs the whole program on backend: start-up, loop, shut-down. Returns the
// exit status: kDesktopEnded after the loop or when the host ended it,
// kDesktopStartFailed when there was no mouse or no screen. With started,
// the desktop is saved there once start-up has succeeded.
inline constexpr int kDesktopEnded = 0;
inline constexpr int kDesktopStartFailed = 1;
int RunDesktop(platform::Backend& backend, StartedDesktop* started = nullptr);
// Puts the desktop back as saved, with backend installed (may be null).
void RestoreDesktop(const DesktopSnapshot& started, platform::Backend* backend);
// The program on backend from a saved start-up: the loop and shut-down as
// RunDesktop goes on after start-up. backend hears what start-up told the
// first one (it must be one on which start-up succeeds). Returns the exit
// status.
int ResumeDesktop(const DesktopSnapshot& started, platform::Backend& backend);

// One pass of the main loop (for tools that step the loop themselves).
void MainLoopPass();
void UpdateStatusLine(const PointerState& state);
void HandlePress(const PointerState& state);
void AbortHook();

// Puts every subsystem of the desktop back to its load state: the desktop
// state record, the applications' own, the reference numbers and memory.
void ResetDesktopState();
