// The invariant checker: reads every subsystem's state and names what does
// not hold. The state checks only read (no lookup that moves CurrentTask);
// the screen check draws a whole repaint of the stack and puts back the
// screen and everything the drawing touched, so running it between passes
// cannot change what the desktop does next.
#include "shell/invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/built_in.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "tasks/iconbar.h"
#include "tasks/task.h"
#include "wm/draw.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

using Report = RuleReport;

bool IsTaskHandler(EvHandler handler) {
  for (const TaskEntry& entry : TheTaskTable.slots) {
    if (entry.EvHandler != nullptr && entry.EvHandler == handler) return true;
  }
  return false;
}

int FirstRegistryEntry(const Window* window) {
  const int count = TheWindowStack.registered_count;
  for (int i = 0; i < count && i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.registry[i].window == window) return i;
  }
  return -1;
}

int StackSlot(const Window* window) {
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.stack[i].window == window) return i;
  }
  return -1;
}

void CheckTaskTable(Report& report) {
  const TaskTable& table = TheTaskTable;
  const int count = table.TaskCount;
  if (count > TASK_SLOTS) {
    report.Fail("TaskCount %d is above %d", count, TASK_SLOTS);
  }
  int right = 0;
  int left = 0;
  for (int i = 0; i < TASK_SLOTS; ++i) {
    const TaskEntry& entry = table.slots[i];
    const bool used = entry.EvHandler != nullptr;
    if (used != (i < count)) {
      report.Fail("task slot %d is %s with TaskCount %d", i,
                  used ? "used" : "free", count);
    }
    if (!used) continue;
    if (!Terminated(entry.AppName, sizeof entry.AppName)) {
      report.Fail("task slot %d: AppName has no terminator", i);
    }
    if (entry.IPos == 0) report.Fail("task slot %d: IPos is 0", i);
    if (entry.IPos > 0) ++right;
    if (entry.IPos < 0) ++left;
    for (int j = 0; j < i; ++j) {
      const TaskEntry& other = table.slots[j];
      if (other.EvHandler == entry.EvHandler) {
        report.Fail("task slots %d and %d share one handler", j, i);
      }
      if (other.EvHandler != nullptr && other.IPos == entry.IPos) {
        report.Fail("task slots %d and %d share IPos %d", j, i, entry.IPos);
      }
    }
  }
  // Positions count from each end without gaps: 1..right and -1..-left.
  for (int i = 0; i < TASK_SLOTS; ++i) {
    const TaskEntry& entry = table.slots[i];
    if (entry.EvHandler == nullptr) continue;
    if (entry.IPos > right || entry.IPos < -left) {
      report.Fail("task slot %d: IPos %d leaves a gap", i, entry.IPos);
    }
  }
  // The idle step on an empty table leaves the cursor at 0.
  const int current = table.CurrentTask;
  const int highest = count > 0 ? count - 1 : 0;
  if (current < -1 || current > highest) {
    report.Fail("CurrentTask %d is outside -1..%d", current, highest);
  }
}

void CheckWindowRecord(Report& report, int entry, const Window& window) {
  if (!Terminated(window.title, sizeof window.title)) {
    report.Fail("registry entry %d: title has no terminator", entry);
  }
  const int8_t colours[] = {window.frame_colour, window.title_colour,
                            window.work_colour,  window.focus_colour,
                            window.thumb_colour, window.trough_colour};
  for (const int8_t colour : colours) {
    if (colour < 0 || colour > 15) {
      report.Fail("registry entry %d: colour %d is not a palette index",
                  entry, colour);
      break;
    }
  }
  for (int i = 0; i < WINDOW_CONTROLS; ++i) {
    const Control* control = window.controls[i];
    if (control == nullptr) continue;
    if (control == CONTROLS_UNSET) {
      report.Fail("registry entry %d: control slot %d still unset", entry, i);
      continue;
    }
    if (!Terminated(control->label, sizeof control->label)) {
      report.Fail("registry entry %d: control %d label has no terminator",
                  entry, i);
    }
  }
  if (window.c_image != nullptr && window.b_image == nullptr) {
    report.Fail("registry entry %d: cached image without a background image",
                entry);
  }
}

void CheckGeometry(Report& report, int slot, const Window& window) {
  const int x = window.x;
  const int y = window.y;
  const int w = window.w;
  const int h = window.h;
  if (w < 0 || h < 0 || x < 0 || x + w > SCREEN_WIDTH ||
      y < ICON_BAR_HEIGHT || y + h > SCREEN_HEIGHT) {
    report.Fail("stack slot %d: window \"%.31s\" at (%d, %d) size %d x %d is "
                "not on the screen above the icon bar",
                slot, window.title, x, y, w, h);
  }
}

void CheckWindows(Report& report) {
  const WindowStack& ws = TheWindowStack;
  const int count = ws.registered_count;
  if (count < 0 || count > WINDOW_SLOTS) {
    report.Fail("registered_count %d is outside 0..%d", count, WINDOW_SLOTS);
    return;
  }
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    const WindowSlot& entry = ws.registry[i];
    if (i >= count) {
      if (entry.window != nullptr || entry.owner != nullptr) {
        report.Fail("registry entry %d is in use past registered_count %d", i,
                    count);
      }
      continue;
    }
    if (entry.window == nullptr) {
      report.Fail("registry entry %d holds no window", i);
      continue;
    }
    if (entry.owner != nullptr && !IsTaskHandler(entry.owner)) {
      report.Fail("registry entry %d: owner is not a registered task", i);
    }
    // A window registered twice is checked at its first entry.
    if (FirstRegistryEntry(entry.window) != i) continue;
    const Window& window = *entry.window;
    CheckWindowRecord(report, i, window);
    const bool open = (window.flags & WF_OPEN) != 0;
    const bool stacked = StackSlot(entry.window) >= 0;
    if (open != stacked) {
      report.Fail("registry entry %d: WF_OPEN is %s but the window is %s", i,
                  open ? "set" : "clear", stacked ? "stacked" : "not stacked");
    }
  }

  int occupied = 0;
  while (occupied < WINDOW_SLOTS && ws.stack[occupied].window != nullptr) {
    ++occupied;
  }
  for (int i = occupied; i < WINDOW_SLOTS; ++i) {
    if (ws.stack[i].window != nullptr || ws.stack[i].owner != nullptr) {
      report.Fail("stack slot %d is in use after the empty slot %d", i,
                  occupied);
    }
  }
  for (int i = 0; i < occupied; ++i) {
    const WindowSlot& slot = ws.stack[i];
    for (int j = 0; j < i; ++j) {
      if (ws.stack[j].window == slot.window) {
        report.Fail("stack slots %d and %d hold the same window", j, i);
      }
    }
    const int entry = FirstRegistryEntry(slot.window);
    if (entry < 0) {
      report.Fail("stack slot %d holds a window that is not registered", i);
      continue;
    }
    if (slot.owner != ws.registry[entry].owner) {
      report.Fail("stack slot %d: owner differs from registry entry %d", i,
                  entry);
    }
    if ((slot.window->flags & WF_OPEN) == 0) {
      report.Fail("stack slot %d: window is stacked with WF_OPEN clear", i);
    }
    CheckGeometry(report, i, *slot.window);
  }
}

void CheckShell(Report& report, const InvariantOptions& options) {
  if (TheShell.QuitRequested != 0 && TheShell.QuitRequested != 1) {
    report.Fail("QuitRequested is %d", TheShell.QuitRequested);
  }
  if (!options.between_passes) return;
  if (TheShell.InGraphics != 1) report.Fail("not in graphics mode");
  if (platform::mouse_level() != 0) {
    report.Fail("pointer visibility level is %d, not 0",
                platform::mouse_level());
  }
  if (ViewportHeight != SCREEN_HEIGHT) {
    report.Fail("ViewportHeight is %d, not the full screen's %d",
                ViewportHeight, SCREEN_HEIGHT);
  }
}

// The rows compared: from the icon bar's top row, which windows may stand
// on, to below the status line, which is painted over whatever lies under
// it.
constexpr int kFirstComparedY = ICON_BAR_HEIGHT;
constexpr int kLastComparedY = 469;
constexpr int16_t kDesktopColour = 1;

// A pixel an application painted from outside its state (the time).
bool AppOwnPixel(int x, int y) {
  for (const BuiltInRules& app : kBuiltInRules) {
    if (app.own_pixel != nullptr && app.own_pixel(x, y)) return true;
  }
  return false;
}

// Everything a window drawing touches besides the screen, saved and put
// back around the repaint.
struct DrawnState {
  int16_t current_task;
  Event event;
  std::byte apps[kBuiltInStateBytes];
  int16_t viewport_height;
  WindowStack stack;
  Window windows[WINDOW_SLOTS];

  void Save() {
    current_task = TheTaskTable.CurrentTask;
    event = SharedEvent;
    CopyOutBuiltIn(kBuiltInApps, &BuiltInApp::state, apps);
    viewport_height = ViewportHeight;
    stack = TheWindowStack;
    for (int i = 0; i < WINDOW_SLOTS; ++i) {
      if (stack.stack[i].window != nullptr) windows[i] = *stack.stack[i].window;
    }
  }
  void Restore() const {
    for (int i = 0; i < WINDOW_SLOTS; ++i) {
      if (stack.stack[i].window != nullptr) *stack.stack[i].window = windows[i];
    }
    TheWindowStack = stack;
    ViewportHeight = viewport_height;
    RestoreBuiltInStates(apps);
    SharedEvent = event;
    TheTaskTable.CurrentTask = current_task;
  }
};

// What the whole repaint depends on besides constant data and the cached
// blocks the windows' records point to: the stack, the stacked windows'
// records, what the applications' pictures show besides their records (the
// Calculator's display) and how many blocks exist. The same
// bytes give the same picture, so the last one is kept and drawn again only
// when they change.
struct RepaintKey {
  uint64_t allocations;
  WindowStack stack;
  Window windows[WINDOW_SLOTS];
  std::byte pictures[kBuiltInPictureBytes];
};

// The screen check's own record, static so that the check allocates
// nothing: the screen as it was, the state a drawing touches, the last whole
// repaint with its key, per pixel the whole repaint's colour + 1 where the
// two differ unexplained, and what the last check that passed saw.
struct ScreenCheckState {
  platform::Raster screen_before;
  DrawnState drawn_state;
  RepaintKey key_now;
  RepaintKey reference_key;
  bool reference_valid = false;
  platform::Raster reference;
  uint8_t unexplained[platform::kScreenRows][platform::kScreenColumns];
  // The answer depends only on the pixels, the whole repaint and the
  // windows tracked as resized behind others: with all three as they were
  // at a check that passed, this one passes too. The raster's generation
  // only grows (putting a saved raster back puts back its pixels with it),
  // so an equal generation means the same pixels.
  bool passed_valid = false;
  uint64_t passed_generation = 0;
  RepaintState passed_repaint{};
};

ScreenCheckState TheScreenCheck;

void MakeKey(RepaintKey* key) {
  std::memset(key, 0, sizeof *key);
  key->allocations = platform::alloc_count();
  std::memcpy(&key->stack, &TheWindowStack, sizeof key->stack);
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    const Window* window = TheWindowStack.stack[i].window;
    if (window != nullptr) {
      std::memcpy(&key->windows[i], window, sizeof key->windows[i]);
    }
  }
  CopyOutBuiltIn(kBuiltInRules, &BuiltInRules::picture, key->pictures);
}

// Draws on the real raster with everything a drawing touches saved first;
// Undraw puts it all back, screen, drawing state and changed-row marks.
void BeginDrawing(platform::Raster& gfx, bool* held, bool* backend_held) {
  TheScreenCheck.screen_before = gfx;
  TheScreenCheck.drawn_state.Save();
  *held = platform::hold_allocations(true);
  *backend_held = platform::hold_backend(true);
}

void Undraw(platform::Raster& gfx, bool held, bool backend_held) {
  platform::hold_backend(backend_held);
  platform::hold_allocations(held);
  TheScreenCheck.drawn_state.Restore();
  gfx = TheScreenCheck.screen_before;
}

// The whole repaint of the stack as it stands, in TheScreenCheck.reference.
// Returns whether it had to be drawn again.
bool DrawReference(platform::Raster& gfx) {
  MakeKey(&TheScreenCheck.key_now);
  if (TheScreenCheck.reference_valid &&
      std::memcmp(&TheScreenCheck.key_now, &TheScreenCheck.reference_key, sizeof TheScreenCheck.key_now) == 0) {
    return false;
  }
  bool held = false;
  bool backend_held = false;
  BeginDrawing(gfx, &held, &backend_held);
  // The rows compared as the desktop and the icon bar paint them.
  DrawBar(0, kFirstComparedY + 1, SCREEN_WIDTH, kLastComparedY - kFirstComparedY - 1,
          kDesktopColour);
  DrawIconBarTopRow(0, SCREEN_WIDTH);
  const WindowStack& stack = TheScreenCheck.drawn_state.stack;
  for (int i = WINDOW_SLOTS - 1; i >= 0; --i) {
    if (stack.stack[i].window != nullptr) WindowDraw(stack.stack[i].window);
  }
  TheScreenCheck.reference = gfx;
  Undraw(gfx, held, backend_held);
  TheScreenCheck.reference_key = TheScreenCheck.key_now;
  TheScreenCheck.reference_valid = true;
  return true;
}

// The pixels marked unexplained lie within rows first_row..last_row and
// columns first_column..last_column; empty when first_row > last_row.
struct MarkedBox {
  int first_row = platform::kScreenRows, last_row = -1;
  int first_column = platform::kScreenColumns, last_column = -1;
  int count = 0;

  void Add(int row, int column) {
    first_row = std::min(first_row, row);
    last_row = std::max(last_row, row);
    first_column = std::min(first_column, column);
    last_column = std::max(last_column, column);
    ++count;
  }
};

// Marks every pixel of rows first_row..last_row where the screen and the
// whole repaint differ, the applications' own aside. It reads the two fixed pixel
// arrays within their bounds: the address checks would only slow the
// comparison.
__attribute__((no_sanitize("address"))) MarkedBox MarkDifferences(const uint8_t* screen,
                                                                  int first_row, int last_row) {
  MarkedBox marked;
  for (int row = first_row; row <= last_row; ++row) {
    const uint8_t* now = screen + row * SCREEN_WIDTH;
    const uint8_t* whole = TheScreenCheck.reference.pixels() + row * SCREEN_WIDTH;
    if (std::memcmp(now, whole, SCREEN_WIDTH) == 0) continue;
    const uint8_t* const end = now + SCREEN_WIDTH;
    for (const uint8_t* at = now;; ++at) {
      // Straight to the next pixel that differs: most of a row agrees.
      at = std::mismatch(at, end, whole + (at - now)).first;
      if (at == end) break;
      const int column = static_cast<int>(at - now);
      if (AppOwnPixel(column, SCREEN_HEIGHT - row)) continue;
      TheScreenCheck.unexplained[row][column] = static_cast<uint8_t>(whole[column] + 1);
      marked.Add(row, column);
    }
  }
  return marked;
}

bool SamePassedCheck(const platform::Raster& gfx) {
  return TheScreenCheck.passed_valid &&
         gfx.generation() == TheScreenCheck.passed_generation &&
         std::memcmp(&TheScreenCheck.passed_repaint, &TheRepaintState,
                     sizeof TheRepaintState) == 0;
}

void RememberPassedCheck(const platform::Raster& gfx) {
  TheScreenCheck.passed_valid = true;
  TheScreenCheck.passed_generation = gfx.generation();
  std::memcpy(&TheScreenCheck.passed_repaint, &TheRepaintState,
              sizeof TheRepaintState);
}

void CheckScreen(Report& report) {
  platform::Raster& gfx = platform::gfx();
  if (DrawReference(gfx)) TheScreenCheck.passed_valid = false;
  if (SamePassedCheck(gfx)) return;

  const int first_row = SCREEN_HEIGHT - kLastComparedY;
  const int last_row = SCREEN_HEIGHT - kFirstComparedY;
  const MarkedBox marked = MarkDifferences(gfx.pixels(), first_row, last_row);
  if (marked.count == 0) {
    RememberPassedCheck(gfx);
    return;
  }

  // A window resized behind others may show its own picture over them:
  // drawn over the whole repaint, it must give the pixels that differ.
  int unexplained = marked.count;
  bool held = false;
  bool backend_held = false;
  BeginDrawing(gfx, &held, &backend_held);
  gfx = TheScreenCheck.reference;
  for (Window* resized : TheRepaintState.resized_over) {
    if (resized == nullptr || unexplained == 0) break;
    if (WindowStackSlot(resized) < 0) continue;
    WindowDraw(resized);
    // Only the marked pixels under the window can be explained by it.
    const int top = std::max(marked.first_row, SCREEN_HEIGHT - (resized->y + resized->h));
    const int bottom = std::min(marked.last_row, SCREEN_HEIGHT - resized->y);
    const int left = std::max<int>(marked.first_column, resized->x);
    const int right = std::min<int>(marked.last_column, resized->x + resized->w);
    for (int row = top; row <= bottom; ++row) {
      const uint8_t* now = TheScreenCheck.screen_before.pixels() + row * SCREEN_WIDTH;
      const uint8_t* drawn = gfx.pixels() + row * SCREEN_WIDTH;
      for (int column = left; column <= right; ++column) {
        if (TheScreenCheck.unexplained[row][column] != 0 && now[column] == drawn[column]) {
          TheScreenCheck.unexplained[row][column] = 0;
          --unexplained;
        }
      }
    }
  }

  bool told = false;
  for (int row = marked.first_row; row <= marked.last_row; ++row) {
    for (int column = marked.first_column; column <= marked.last_column; ++column) {
      uint8_t& mark = TheScreenCheck.unexplained[row][column];
      if (mark != 0 && !told) {
        report.Fail("screen at (%d, %d) shows colour %d where a whole "
                    "repaint of the stack gives %d (%d pixels differ)",
                    column, SCREEN_HEIGHT - row,
                    TheScreenCheck.screen_before.pixel(column, row), mark - 1,
                    unexplained);
        told = true;
      }
      mark = 0;
    }
  }
  Undraw(gfx, held, backend_held);
  if (!told) RememberPassedCheck(gfx);
}

}  // namespace

std::vector<std::string> InvariantViolations(InvariantOptions options) {
  std::vector<std::string> violations;
  Report report(violations);
  if (options.state) {
    CheckTaskTable(report);
    CheckWindows(report);
    for (const BuiltInRules& app : kBuiltInRules) {
      if (app.check != nullptr) app.check(report);
    }
    CheckShell(report, options);
  }
  // Drawn only over a sound state: a broken record could send the repaint
  // anywhere.
  if (violations.empty() && options.between_passes && options.screen &&
      TheShell.drag_window == nullptr && platform::in_graphics()) {
    CheckScreen(report);
  }
  return violations;
}

std::string FirstInvariantViolation(InvariantOptions options) {
  std::vector<std::string> violations = InvariantViolations(options);
  return violations.empty() ? std::string() : violations.front();
}
