// Consistency checks over the whole desktop state, for tests, fuzzers and
// the replay tool's VELTRIN_CHECK=1: the window stack and registry, the task
// table, window records and geometry, the pointer level, each built-in
// application's own rules (apps/built_in.h) and the screen against a whole
// repaint.
#pragma once

#include <string>
#include <vector>

struct InvariantOptions {
  // Between two passes of the main loop after start-up (also at the drag
  // loop's pointer reads): the pointer is shown, at level 0, the viewport
  // is the whole screen and graphics mode is on. Off for a bare test
  // fixture or after shut-down.
  bool between_passes = true;
  // Between passes, with no drag running: the screen below the status line
  // is what a whole repaint of the stack gives (the desktop colour, then
  // every open window back to front). Allowed apart: a window resized
  // behind others, over them until they are next drawn, and the Clock's own
  // work area where it is in front (it shows the time of its last drawing).
  // The repaint is drawn through the desktop's own operations and
  // everything it touches is put back, so the check changes nothing.
  bool screen = true;
  // Everything but the screen: the tables, records and flags. Off when a
  // caller has just checked those and wants the screen alone.
  bool state = true;
};

// Every violated invariant, one line of text each; empty when all hold.
// Allocates nothing while everything holds, so it can run after every pass.
std::vector<std::string> InvariantViolations(InvariantOptions options = {});

// The first violation, or an empty text when all hold.
std::string FirstInvariantViolation(InvariantOptions options = {});
