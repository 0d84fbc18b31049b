// Painter's order: opening, closing, focusing and re-shaping windows, and
// the repaints that draw again every window a window drawn out of turn may
// have covered. Only here do the stack and the drawing meet.
#include "wm/repaint.h"

#include "wm/draw.h"

namespace {

void ForgetResizedOver(const Window* window) {
  Window** list = TheRepaintState.resized_over;
  int kept = 0;
  for (int i = 0; i < WINDOW_SLOTS; ++i) {
    if (list[i] != nullptr && list[i] != window) list[kept++] = list[i];
  }
  for (int i = kept; i < WINDOW_SLOTS; ++i) list[i] = nullptr;
}

// After a resize has drawn the window in place: noted when a window in
// front of it overlaps what was drawn.
void NoteResizedOver(Window* window) {
  const int slot = WindowStackSlot(window);
  bool covers_front = false;
  for (int i = 0; i < slot; ++i) {
    const Window* other = TheWindowStack.stack[i].window;
    if (other != nullptr && WindowsOverlap(window, other)) covers_front = true;
  }
  if (!covers_front) return;
  ForgetResizedOver(window);
  for (Window*& entry : TheRepaintState.resized_over) {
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

}  // namespace

void RepaintReset() { TheRepaintState = RepaintState{}; }

int16_t WindowOpen(Window* window) {
  if (WindowStackSlot(window) >= 0) {
    WindowToFront(window);
    WindowDraw(window);
    ForgetResizedOver(window);  // in front now, drawn over everything
    return WINDOW_DONE;
  }
  const int16_t status = WindowStackInsert(window);
  if (status != WINDOW_DONE) return status;
  WindowDraw(window);
  return WINDOW_DONE;
}

void WindowClose(Window* window) {
  window->flags &= static_cast<uint16_t>(~WF_OPEN);
  WindowErase(window);
  // The window is still in the stack here, so the repaint skips it.
  WindowRedrawOverlapping(window);
  WindowStackRemove(window);
}

void WindowFocus(Window* window) {
  // Nothing ever clears the focus, on this window or any other.
  window->flags |= WF_FOCUS;
  WindowDraw(window);
  // Drawn in place: whatever lies in front of it goes back over it.
  WindowRedrawInFront(window);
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
  const int slot = WindowStackSlot(window);
  if (slot <= 0) return;
  Repaint repaint(window);
  for (int i = slot - 1; i >= 0; --i) {
    Window* other = TheWindowStack.stack[i].window;
    if (other != nullptr) repaint.DrawIfCovered(other);
  }
}

void WindowRedrawAll() {
  RepaintReset();
  for (int i = WINDOW_SLOTS - 1; i >= 0; --i) {
    Window* window = TheWindowStack.stack[i].window;
    if (window != nullptr) WindowDraw(window);
  }
}
