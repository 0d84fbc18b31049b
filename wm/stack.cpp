// The window stack and registry: registering, re-ordering, entering and
// leaving the stack, and lookups by point, owner and focus. Nothing here
// draws.
#include "wm/stack.h"

namespace {

// First empty stack slot, or -1 when all 16 are taken.
int FreeSlot() {
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.stack[i].window == nullptr) return i;
  }
  return -1;
}

// First registry entry of the window, or -1.
int RegistryEntryOf(const Window* window) {
  if (window == nullptr) return -1;
  for (int i = 0; i < TheWindowStack.registered_count; ++i) {
    if (TheWindowStack.registry[i].window == window) return i;
  }
  return -1;
}

// Last occupied stack slot, or -1 when the stack is empty.
int LastOccupied() {
  int last = -1;
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.stack[i].window != nullptr) last = i;
  }
  return last;
}

// All four edges count as inside, so a window at x 100 with w 300 holds px 100 to 400. The sums
// are made in int and cannot wrap at the int16_t limit.
bool Contains(const Window& window, int16_t px, int16_t py) {
  return window.x <= px && px <= window.x + window.w && window.y <= py &&
         py <= window.y + window.h;
}

}  // namespace

// The registry is part of the same record, so this forgets the registrations too, and windows must
// be registered again before they can open.
void WindowStackInit() { TheWindowStack = WindowStack{}; }

int16_t WindowRegister(Window* window) {
  // Tested before normalising, so a refused window is left unchanged.
  if (TheWindowStack.registered_count >= WINDOW_SLOTS) return WINDOW_TABLE_FULL;
  WindowNormalise(window, 1);
  WindowSlot& entry = TheWindowStack.registry[TheWindowStack.registered_count];
  entry.window = window;
  // The owner is whichever task is current during this call, so a task has to register its own
  // windows.
  entry.owner = CurrentTaskHandler();
  ++TheWindowStack.registered_count;
  return WINDOW_DONE;
}

int WindowStackSlot(const Window* window) {
  // Empty slots hold null, so without this test a null window would match the first of them.
  if (window == nullptr) return -1;
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.stack[i].window == window) return i;
  }
  return -1;
}

bool WindowIsRegistered(const Window* window) {
  return RegistryEntryOf(window) >= 0;
}

int16_t WindowStackInsert(Window* window) {
  const int entry = RegistryEntryOf(window);
  if (entry < 0) return WINDOW_NOT_REGISTERED;
  const int free_slot = FreeSlot();
  if (free_slot < 0) return WINDOW_TABLE_FULL;
  // Expects a window not yet in the stack, which WindowOpen checks first. The entry goes in behind
  // the others and is then brought forward: A, B becomes A, B, C and then C, A, B.
  TheWindowStack.stack[free_slot] = {window,
                                     TheWindowStack.registry[entry].owner};
  WindowNormalise(window, 1);
  window->flags |= WF_OPEN;
  WindowToFront(window);
  return WINDOW_DONE;
}

void WindowStackRemove(Window* window) {
  if (WindowStackSlot(window) < 0) return;
  // Moving the window last before clearing its slot leaves no gap: C, A, B without A becomes C, B.
  // The registry entry stays, so the window can be opened again.
  WindowToBack(window);
  const int last = LastOccupied();
  TheWindowStack.stack[last] = WindowSlot{};
}

void WindowToFront(Window* window) {
  const int slot = WindowStackSlot(window);
  if (slot <= 0) return;
  const WindowSlot moving = TheWindowStack.stack[slot];
  // Runs downwards so that each entry is copied before it is overwritten.
  for (int i = slot; i > 0; --i) {
    TheWindowStack.stack[i] = TheWindowStack.stack[i - 1];
  }
  TheWindowStack.stack[0] = moving;
}

void WindowToBack(Window* window) {
  const int slot = WindowStackSlot(window);
  const int last = LastOccupied();
  if (slot < 0 || slot == last) return;
  const WindowSlot moving = TheWindowStack.stack[slot];
  for (int i = slot; i < last; ++i) {
    TheWindowStack.stack[i] = TheWindowStack.stack[i + 1];
  }
  TheWindowStack.stack[last] = moving;
}

Window* WindowAt(int16_t px, int16_t py) {
  // Slot 0 is the front, so the first hit is the topmost window at the point.
  for (const WindowSlot& slot : TheWindowStack.stack) {
    if (slot.window != nullptr && Contains(*slot.window, px, py)) {
      return slot.window;
    }
  }
  return nullptr;
}

EvHandler WindowOwner(const Window* window) {
  const int entry = RegistryEntryOf(window);
  return entry < 0 ? nullptr : TheWindowStack.registry[entry].owner;
}

// Searches in order of registration, not of stacking, so among several windows with WF_FOCUS the
// earliest registered decides, open or not.
EvHandler FocusedOwner() {
  for (int i = 0; i < TheWindowStack.registered_count; ++i) {
    const WindowSlot& entry = TheWindowStack.registry[i];
    if (entry.window != nullptr && (entry.window->flags & WF_FOCUS)) {
      return entry.owner;
    }
  }
  return nullptr;
}

int16_t WindowsOverlap(const Window* a, const Window* b) {
  // Touching edges count as overlap, in line with Contains: a window from x 0 to 10 overlaps one
  // that starts at x 10.
  if (a->y + a->h < b->y || b->y + b->h < a->y || a->x + a->w < b->x ||
      b->x + b->w < a->x) {
    return 0;
  }
  return 1;
}
