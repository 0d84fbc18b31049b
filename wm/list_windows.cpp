// The status screen's listing of the window stack, front first: for every
// open window its slot, handle, owner and title, then its geometry, limits
// and image references.
#include "screen/screen.h"
#include "tasks/refs.h"
#include "wm/stack.h"

int16_t ListWindows(int16_t y) {
  DrawTextF(0, y, 14, "Current window stack:");
  DrawTextF(0, static_cast<int16_t>(y - 15), 2,
            "   #   Handle     Owner      Title");
  DrawTextF(0, static_cast<int16_t>(y - 25), 2,
            "   --------------------------------------");
  y = static_cast<int16_t>(y - 35);
  int16_t count = 0;
  for (int16_t i = 0; i < WINDOW_SLOTS; ++i) {
    const WindowSlot& slot = TheWindowStack.stack[i];
    if (slot.window == nullptr) continue;
    const Window& window = *slot.window;
    char title[sizeof window.title];
    WindowTitleText(&window, title);
    // Numbered in print order, left to right, whatever order the compiler
    // evaluates arguments in.
    const unsigned long handle = RefNumber(slot.window);
    const unsigned long owner =
        RefNumber(reinterpret_cast<const void*>(slot.owner));
    DrawTextF(0, y, 3, "   %2d  &%08lX  &%08lX  \"%s\"", i, handle, owner,
              title);
    y = static_cast<int16_t>(y - 10);
    const unsigned long b_image = RefNumber(window.b_image);
    const unsigned long c_image = RefNumber(window.c_image);
    if (window.min_w == -1) {
      DrawTextF(0, y, 3,
                "       (at %dx%d, is %dx%d (fixed size); B=&%08lX, C=&%08lX)",
                window.x, window.y, window.w, window.h, b_image, c_image);
    } else {
      DrawTextF(0, y, 3,
                "       (at %dx%d, is %dx%d (< %dx%d, > %dx%d); "
                "B=&%08lX, C=&%08lX))",
                window.x, window.y, window.w, window.h, window.min_w,
                window.min_h, window.max_w, window.max_h, b_image, c_image);
    }
    y = static_cast<int16_t>(y - 10);
    ++count;
  }
  if (count == 0) {
    DrawTextF(0, y, 3, "   - no windows currently open -");
    y = static_cast<int16_t>(y - 10);
  }
  return y;
}
