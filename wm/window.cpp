// Window normalisation (limits, decorations, screen, control slots) and the
// controls that turn a click on the work area into a control index.
#include "wm/window.h"

#include <cstring>

#include "platform/memory.h"
#include "screen/screen.h"

namespace {

// Sums are taken in int before comparing, so an extreme coordinate cannot
// wrap around and slip past a screen limit.
int16_t Narrow(int value) { return static_cast<int16_t>(value); }

// Since -1 marks an unset colour, 0 counts as a real choice. The fallback is written into the
// record, so a later normalisation finds a concrete colour and leaves it alone.
void DefaultColour(int8_t& colour, int8_t fallback) {
  if (colour == -1) colour = fallback;
}

// The least width that fits the title text at 10 pixels a character plus the icon cells the flags
// call for. A 5-character title with no other flags needs 10 * 5 + 16 = 66; adding WF_HSCROLL
// makes it 50 + 80 = 130.
int16_t DecorationWidth(const Window& window) {
  const uint16_t flags = window.flags;
  if (!(flags & WF_TITLE)) return (flags & WF_HSCROLL) ? 48 : 0;
  const bool no_back_close = (flags & WF_NO_BACK_CLOSE) != 0;
  const bool hscroll = (flags & WF_HSCROLL) != 0;
  int cells = 1;
  if (no_back_close && !hscroll) cells = 3;
  if (!no_back_close && hscroll) cells = 5;
  if (no_back_close && hscroll) cells = 4;
  // The title counts as it is drawn.
  char title[sizeof window.title];
  return Narrow(10 * WindowTitleText(&window, title) + CELL_SIZE * cells);
}

// WF_VSCROLL is tested first and its 64 is not added to the title's 16, so a window with both
// flags needs 64.
int16_t DecorationHeight(const Window& window) {
  if (window.flags & WF_VSCROLL) return 64;
  if (window.flags & WF_TITLE) return 16;
  return 0;
}

}  // namespace

int16_t WindowTitleText(const Window* window,
                        char (&text)[sizeof Window::title]) {
  const size_t length = strnlen(window->title, sizeof text - 1);
  std::memcpy(text, window->title, length);
  text[length] = '\0';
  return static_cast<int16_t>(length);
}

void WindowPrepare(Window* window, int16_t x, int16_t y, int16_t w, int16_t h,
                   uint16_t flags, const char* title) {
  window->x = x;
  window->y = y;
  window->w = w;
  window->h = h;
  window->min_w = -1;
  window->max_w = -1;
  window->reserved1 = 0;
  window->reserved2 = 0;
  window->flags = flags;
  window->frame_colour = -1;
  window->title_colour = -1;
  window->work_colour = -1;
  window->focus_colour = -1;
  window->thumb_colour = -1;
  window->trough_colour = -1;
  window->reserved3 = 2;
  std::memset(window->title, 0, sizeof window->title);
  // At most 31 bytes are copied over the cleared array, so the last byte stays zero and terminates
  // a cut title.
  std::strncpy(window->title, title, sizeof window->title - 1);
  window->b_image = nullptr;
  window->c_image = nullptr;
  // Only slot 0 gets the marker. Add controls after WindowNormalise: ControlAdd would take the
  // marker for an occupied slot, and the normalisation would then drop the pointers stored behind
  // it.
  window->controls[0] = CONTROLS_UNSET;
}

// Adjusts the record in place. The order matters because a later step overrides an earlier one:
// maximum, minimum, decorations, screen size, then position.
void WindowNormalise(Window* window, int16_t keep_on_screen) {
  Window& win = *window;

  DefaultColour(win.frame_colour, 0);
  DefaultColour(win.title_colour, 6);
  DefaultColour(win.work_colour, 15);
  DefaultColour(win.focus_colour, 4);
  DefaultColour(win.thumb_colour, 6);
  DefaultColour(win.trough_colour, 14);

  if (win.max_w != -1) {
    if (win.w > win.max_w) win.w = win.max_w;
    if (win.h > win.max_h) win.h = win.max_h;
  }
  // After the maximum, so a minimum above the maximum wins.
  if (win.min_w != -1) {
    if (win.w < win.min_w) win.w = win.min_w;
    if (win.h < win.min_h) win.h = win.min_h;
  }

  const int16_t d = DecorationWidth(win);
  // Decorations outrank the maximum: with max_w 40 and a decoration width of 66, a width of 100 is
  // cut to 40 and then raised to 66.
  if (win.w < d) win.w = d;
  if (win.min_w != -1 && win.min_w < d) win.min_w = d;

  // The width field governs the pair of minimums.
  const int16_t e = DecorationHeight(win);
  if (win.h < e) win.h = e;
  if (win.min_w != -1 && win.min_h < e) win.min_h = e;

  // Windows start below the icon bar, so the tallest one reaches exactly from there to the bottom
  // of the screen.
  constexpr int16_t kMaxHeight = SCREEN_HEIGHT - ICON_BAR_HEIGHT;
  if (win.w > SCREEN_WIDTH) win.w = SCREEN_WIDTH;
  if (win.h > kMaxHeight) win.h = kMaxHeight;
  if (win.max_w != -1) {
    if (win.max_w > SCREEN_WIDTH) win.max_w = SCREEN_WIDTH;
    if (win.max_h > kMaxHeight) win.max_h = kMaxHeight;
  }

  if (win.x < 0) win.x = 0;
  if (win.y < ICON_BAR_HEIGHT) win.y = ICON_BAR_HEIGHT;

  // Comes after the bottom limit and wins over it.
  if (keep_on_screen) {
    // The size was already capped above, so moving the window left or up cannot push it past the
    // left edge or under the icon bar.
    if (win.x + win.w > SCREEN_WIDTH) win.x = Narrow(SCREEN_WIDTH - win.w);
    if (win.y + win.h > SCREEN_HEIGHT) win.y = Narrow(SCREEN_HEIGHT - win.h);
  }

  // Without the marker the slots are kept, so normalising a window again does not lose its
  // controls.
  if (win.controls[0] == CONTROLS_UNSET) {
    for (Control*& slot : win.controls) slot = nullptr;
  }
}

// Uses the lowest free slot, whose index is what ControlAt later reports. On either failure the
// window is unchanged.
int16_t ControlAdd(Window* window, int16_t x, int16_t y, int16_t w, int16_t h,
                   int16_t value, const char* label, uint8_t attr1,
                   uint8_t attr2) {
  int slot = -1;
  for (int i = 0; i < WINDOW_CONTROLS; ++i) {
    if (window->controls[i] == nullptr) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return CONTROL_SLOTS_FULL;

  auto* control = static_cast<Control*>(platform::zero_alloc(sizeof(Control)));
  if (control == nullptr) return CONTROL_NO_MEMORY;

  control->x = x;
  control->y = y;
  control->w = w;
  control->h = h;
  control->value = value;
  if (label != nullptr) {
    // The record starts zeroed, so copying at most 23 characters leaves the label terminated, and
    // a null label stays empty.
    const size_t length = strnlen(label, sizeof control->label - 1);
    std::memcpy(control->label, label, length);
  }
  control->attr1 = attr1;
  control->attr2 = attr2;
  window->controls[slot] = control;
  return CONTROL_ADDED;
}

// Both edges count: with the window at x 100, a control at x 10 and w 20 covers screen columns 111
// to 131. Where controls overlap, the lowest slot wins.
int16_t ControlAt(const Window* window, int16_t px, int16_t py) {
  const int rx = px - (window->x + 1);
  const int ry = py - (window->y + 1);
  for (int16_t i = 0; i < WINDOW_CONTROLS; ++i) {
    const Control* control = window->controls[i];
    // A window not yet normalised still holds the unset marker: no control.
    if (control == nullptr || control == CONTROLS_UNSET) continue;
    if (control->x <= rx && rx <= control->x + control->w &&
        control->y <= ry && ry <= control->y + control->h) {
      return i;
    }
  }
  return -1;
}
