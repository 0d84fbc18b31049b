// The window stack and registry: opening, closing and re-ordering windows,
// lookups by point, owner and focus, and the repaints that keep painter's
// order correct when a window is drawn out of turn.
#include "wm/stack.h"

#include "wm/draw.h"

WindowStack TheWindowStack;

namespace {

// Stack slot of the window, or -1 (also for null, which no slot holds).
int StackSlotOf(const Window* window) {
  if (window == nullptr) return -1;
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (TheWindowStack.stack[i].window == window) return i;
  }
  return -1;
}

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

void ForgetResizedOver(const Window* window) {
  Window** list = TheWindowStack.resized_over;
  int kept = 0;
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (list[i] != nullptr && list[i] != window) list[kept++] = list[i];
  }
  for (int i = kept; i < WINDOW_SLOTS; ++i) list[i] = nullptr;
}

// After a resize has drawn the window in place: noted when a window in
// front of it overlaps what was drawn.
void NoteResizedOver(Window* window) {
  const int slot = StackSlotOf(window);
  bool covers_front = false;
  for (int i = 0; i < slot; ++i) {
    const Window* other = TheWindowStack.stack[i].window;
    if (other != nullptr && WindowsOverlap(window, other)) covers_front = true;
  }
  if (!covers_front) return;
  ForgetResizedOver(window);
  for (Window*& entry : TheWindowStack.resized_over) {
    if (entry == nullptr) {
      entry = window;
      return;
    }
  }
}

// The windows one repaint has drawn so far, with the window it began from.
class Repaint {
 public:
  // Every window in front of one this repaint draws (or begins from) and
  // overlapping it is drawn after it, so a resize's picture over them is
  // mended.
  explicit Repaint(const Window* start) {
    Add(start);
    ForgetResizedOver(start);
  }

  void DrawIfCovered(Window* window) {
    if (!Touches(window)) return;
    WindowDraw(window);
    Add(window);
    ForgetResizedOver(window);
  }

 private:
  bool Touches(const Window* window) const {
    for (int i = 0; i < count_; ++i) {
      if (WindowsOverlap(window, drawn_[i])) return true;
    }
    return false;
  }
  // An owner that reorders the stack during the repaint may bring a window
  // round twice; one entry already covers its rectangle.
  void Add(const Window* window) {
    for (int i = 0; i < count_; ++i) {
      if (drawn_[i] == window) return;
    }
    if (count_ < kCapacity) drawn_[count_++] = window;
  }

  static constexpr int kCapacity = WINDOW_SLOTS + 1;
  const Window* drawn_[kCapacity] = {};
  int count_ = 0;
};

bool Contains(const Window& window, int16_t px, int16_t py) {
  return window.x <= px && px <= window.x + window.w && window.y <= py &&
         py <= window.y + window.h;
}

}  // namespace

void WindowStackInit() { TheWindowStack = WindowStack{}; }

int16_t WindowRegister(Window* window) {
  if (TheWindowStack.registered_count >= WINDOW_SLOTS) return 2;
  WindowNormalise(window, 1);
  WindowSlot& entry = TheWindowStack.registry[TheWindowStack.registered_count];
  entry.window = window;
  entry.owner = CurrentTaskHandler();
  ++TheWindowStack.registered_count;
  return 0;
}

int16_t WindowOpen(Window* window) {
  if (StackSlotOf(window) >= 0) {
    WindowToFront(window);
    WindowDraw(window);
    ForgetResizedOver(window);  // in front now, drawn over everything
    return 0;
  }
  const int entry = RegistryEntryOf(window);
  if (entry < 0) return 1;
  const int free_slot = FreeSlot();
  if (free_slot < 0) return 2;

  TheWindowStack.stack[free_slot] = {window,
                                     TheWindowStack.registry[entry].owner};
  WindowNormalise(window, 1);
  window->flags |= WF_OPEN;
  WindowToFront(window);
  WindowDraw(window);
  return 0;
}

void WindowClose(Window* window) {
  window->flags &= static_cast<uint16_t>(~WF_OPEN);
  WindowErase(window);
  // The window is still in the stack here, so the repaint skips it.
  WindowRedrawOverlapping(window);
  if (StackSlotOf(window) < 0) return;
  WindowToBack(window);
  const int last = LastOccupied();
  TheWindowStack.stack[last] = WindowSlot{};
}

void WindowToFront(Window* window) {
  const int slot = StackSlotOf(window);
  if (slot <= 0) return;
  const WindowSlot moving = TheWindowStack.stack[slot];
  for (int i = slot; i > 0; --i) {
    TheWindowStack.stack[i] = TheWindowStack.stack[i - 1];
  }
  TheWindowStack.stack[0] = moving;
}

void WindowToBack(Window* window) {
  const int slot = StackSlotOf(window);
  const int last = LastOccupied();
  if (slot < 0 || slot == last) return;
  const WindowSlot moving = TheWindowStack.stack[slot];
  for (int i = slot; i < last; ++i) {
    TheWindowStack.stack[i] = TheWindowStack.stack[i + 1];
  }
  TheWindowStack.stack[last] = moving;
}

Window* WindowAt(int16_t px, int16_t py) {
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

void WindowFocus(Window* window) {
  // Nothing ever clears the focus, on this window or any other.
  window->flags |= WF_FOCUS;
  WindowDraw(window);
  // Drawn in place: whatever lies in front of it goes back over it.
  WindowRedrawInFront(window);
}

EvHandler FocusedOwner() {
  for (int i = 0; i < TheWindowStack.registered_count; ++i) {
    const WindowSlot& entry = TheWindowStack.registry[i];
    if (entry.window != nullptr && (entry.window->flags & WF_FOCUS)) {
      return entry.owner;
    }
  }
  return nullptr;
}

void WindowSetGeometry(Window* window, const Window* source) {
  WindowErase(window);
  WindowRedrawOverlapping(window);
  window->x = source->x;
  window->y = source->y;
  window->w = source->w;
  window->h = source->h;
  // In its own place in the stack: a window resized behind others is drawn
  // over them until they are next drawn.
  WindowDraw(window);
  NoteResizedOver(window);
}

// A repaint draws, back to front, every window that overlaps the window it
// repaints around or any window it has already drawn: a window drawn out of
// turn may cover one in front of it that the first window never touched.
// The slots are read afresh at every step: a redraw hands control to an
// owner, which may itself open or close windows.
void WindowRedrawOverlapping(Window* window) {
  Repaint repaint(window);
  for (int i = WINDOW_SLOTS - 1; i >= 0; --i) {
    Window* other = TheWindowStack.stack[i].window;
    if (other == nullptr || other == window) continue;
    repaint.DrawIfCovered(other);
  }
}

void WindowRedrawInFront(Window* window) {
  const int slot = StackSlotOf(window);
  if (slot <= 0) return;
  Repaint repaint(window);
  for (int i = slot - 1; i >= 0; --i) {
    Window* other = TheWindowStack.stack[i].window;
    if (other != nullptr) repaint.DrawIfCovered(other);
  }
}

void WindowRedrawAll() {
  for (Window*& entry : TheWindowStack.resized_over) entry = nullptr;
  for (int i = WINDOW_SLOTS - 1; i >= 0; --i) {
    Window* window = TheWindowStack.stack[i].window;
    if (window != nullptr) WindowDraw(window);
  }
}

int16_t WindowsOverlap(const Window* a, const Window* b) {
  if (a->y + a->h < b->y || b->y + b->h < a->y || a->x + a->w < b->x ||
      b->x + b->w < a->x) {
    return 0;
  }
  return 1;
}
