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

// How a run of the desktop ended: the user's Exit (the Exit icon), the host
// ending it (its window closed, a signal, a script run out), or a start
// that failed (no mouse, no screen).
enum class DesktopEnding : uint8_t { kExited, kHostEnded, kStartFailed };

// The exit status of a run that ended so: kDesktopStartFailed for a failed
// start, else kDesktopEnded.
inline constexpr int kDesktopEnded = 0;
inline constexpr int kDesktopStartFailed = 1;
constexpr int DesktopStatus(DesktopEnding ending) {
  return ending == DesktopEnding::kStartFailed ? kDesktopStartFailed : kDesktopEnded;
}

// Runs the whole program on backend: start-up, loop, shut-down, and says
// how it ended. With started, the desktop is saved there once start-up has
// succeeded.
DesktopEnding RunDesktop(platform::Backend& backend, StartedDesktop* started = nullptr);
// Puts the desktop back as saved, with backend installed (may be null).
void RestoreDesktop(const DesktopSnapshot& started, platform::Backend* backend);
// The program on backend from a saved start-up: the loop and shut-down as
// RunDesktop goes on after start-up. backend hears what start-up told the
// first one (it must be one on which start-up succeeds).
DesktopEnding ResumeDesktop(const DesktopSnapshot& started, platform::Backend& backend);
// How a run the host has just ended at an input poll ended: the user's Exit
// when it came first. For a host that does not unwind the run (see
// platform::set_host_end) and so never sees RunDesktop return.
DesktopEnding HostEndedRun();

// One pass of the main loop (for tools that step the loop themselves).
void MainLoopPass();
void UpdateStatusLine(const PointerState& state);
void HandlePress(const PointerState& state);
void AbortHook();

// Puts every subsystem of the desktop back to its load state: the desktop
// state record, the applications' own, the reference numbers and memory.
void ResetDesktopState();
