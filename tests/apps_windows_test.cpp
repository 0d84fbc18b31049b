// Diary, Notepad and Filer: their windows as registered, opening from the
// icon bar by either button, the title-bar icons, clicks that change
// nothing, and the size limits a resize meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/calculator.h"
#include "apps/clock.h"
#include "apps/diary.h"
#include "apps/filer.h"
#include "apps/notepad.h"
#include "platform/backend.h"
#include "platform/memory.h"
#include "res/resources.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "shell/desktop.h"
#include "shell/exit_task.h"
#include "shell/window_side.h"
#include "tasks/iconbar.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "tests/support/replay_harness.h"
#include "wm/repaint.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

// The six built-in tasks in their fixed order, on the painted desktop.
class AppWindowsTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    WindowStackInit();
    RedrawDesktop();
    ExitInit();
    CalculatorInit();
    ClockInit();
    DiaryInit();
    NotepadInit();
    FilerInit();
    DrawIconBar();
    ASSERT_NE(DiaryWindow, nullptr);
    ASSERT_NE(NotepadWindow, nullptr);
  }

  static std::vector<Window*> Stack() {
    std::vector<Window*> windows;
    for (const WindowSlot& slot : TheWindowStack.stack) {
      if (slot.window != nullptr) windows.push_back(slot.window);
    }
    return windows;
  }
  static bool IsOpen(const Window* w) { return (w->flags & WF_OPEN) != 0; }

  // A press at (x, y) as the main loop hands it on, the pointer staying
  // put: with the left button up a drag reads the pointer once.
  void Press(int16_t x, int16_t y, uint16_t buttons) {
    uint16_t device = 0;
    if (buttons & BUTTON_LEFT) device |= platform::kDeviceButtonLeft;
    if (buttons & BUTTON_RIGHT) device |= platform::kDeviceButtonRight;
    backend().set_pointer(x, y, device);
    TheShell.now = PointerState{x, y, buttons};
    HandlePress(TheShell.now);
    TheShell.before = TheShell.now;
  }
  // A right-button resize drag from the resize icon to (to_x, to_y).
  void ResizeBy(Window* w, int16_t to_x, int16_t to_y) {
    const auto x = static_cast<int16_t>(w->x + w->w - 8);
    const auto y = static_cast<int16_t>(w->y + 8);
    backend().set_pointer(to_x, to_y, platform::kDeviceButtonRight);
    TheShell.now = PointerState{x, y, BUTTON_RIGHT};
    ASSERT_EQ(WindowPress(x, y, BUTTON_RIGHT), 1);
  }
};

// Place, size, flags, title and owner are checked with the other
// applications' in apps_records_test; here what these two add.
TEST_F(AppWindowsTest, WindowsAreRegisteredWithTheirGeometry) {
  const Window* d = DiaryWindow;
  const Window* n = NotepadWindow;
  EXPECT_EQ(n->min_h, 120);
  EXPECT_EQ(n->max_h, 430);  // the screen less the icon bar

  for (const Window* w : {d, n}) {
    EXPECT_EQ(w->frame_colour, 0);  // defaults filled in
    EXPECT_EQ(w->work_colour, 15);
    EXPECT_EQ(w->reserved3, 2);
    EXPECT_EQ(w->b_image, nullptr);
    EXPECT_EQ(w->c_image, nullptr);
    for (const Control* c : w->controls) EXPECT_EQ(c, nullptr);
  }
}

TEST_F(AppWindowsTest, IconsTakeTheirPlacesAndFilerDoesNothing) {
  const struct {
    const char* name;
    const Image* icon;
    int16_t ipos;
  } expected[] = {{"Diary", DiaryIcon, 4},
                  {"Notepad", NotepadIcon, 5},
                  {"Filer", FilerIcon, -1}};
  for (const auto& e : expected) {
    bool found = false;
    for (const TaskEntry& slot : TheTaskTable.slots) {
      if (slot.EvHandler == nullptr || std::string(slot.AppName) != e.name) {
        continue;
      }
      found = true;
      EXPECT_EQ(slot.IconData, e.icon) << e.name;
      EXPECT_EQ(slot.IPos, e.ipos) << e.name;
    }
    EXPECT_TRUE(found) << e.name;
  }
  EXPECT_EQ(IconBarHit(10), &FilerEvHandler);
  const Screen before = CurrentScreen();
  Press(20, 25, BUTTON_LEFT);
  Press(20, 25, BUTTON_RIGHT);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, TestLabel("app_windows", "before")));
  EXPECT_TRUE(Stack().empty());
}

TEST_F(AppWindowsTest, EitherButtonOpensAndASecondClickBringsToFront) {
  Press(490, 25, BUTTON_RIGHT);  // Diary's cell
  ASSERT_TRUE(IsOpen(DiaryWindow));
  Press(450, 25, BUTTON_LEFT | BUTTON_MIDDLE);  // Notepad's cell
  ASSERT_TRUE(IsOpen(NotepadWindow));
  EXPECT_EQ(Stack(), (std::vector<Window*>{NotepadWindow, DiaryWindow}));
  // Column 200 is the Notepad's left frame line, over the Diary's white
  // work area.
  EXPECT_EQ(PixelAt(200, 250), 0);
  EXPECT_EQ(PixelAt(199, 250), 15);
  SaveShot("notepad-front");

  Press(490, 25, BUTTON_LEFT);
  EXPECT_EQ(Stack(), (std::vector<Window*>{DiaryWindow, NotepadWindow}));
  EXPECT_EQ(PixelAt(200, 250), 15);
  EXPECT_EQ(PixelAt(270, 180), 0);  // the Notepad still shows below it
  SaveShot("diary-front");
}

TEST_F(AppWindowsTest, CloseIconClosesAndBackIconSendsBack) {
  Press(450, 25, BUTTON_LEFT);
  Press(490, 25, BUTTON_LEFT);
  ASSERT_EQ(Stack(), (std::vector<Window*>{DiaryWindow, NotepadWindow}));

  // Back icon of the Diary: the Notepad comes over it.
  const Window* d = DiaryWindow;
  Press(static_cast<int16_t>(d->x + 8), static_cast<int16_t>(d->y + d->h - 8),
        BUTTON_LEFT);
  EXPECT_EQ(Stack(), (std::vector<Window*>{NotepadWindow, DiaryWindow}));
  EXPECT_EQ(PixelAt(200, 250), 0);

  // Close icon of the Notepad: it goes, and the Diary fills the hole.
  const Window* n = NotepadWindow;
  Press(static_cast<int16_t>(n->x + 24), static_cast<int16_t>(n->y + n->h - 8),
        BUTTON_LEFT);
  EXPECT_FALSE(IsOpen(NotepadWindow));
  EXPECT_EQ(Stack(), (std::vector<Window*>{DiaryWindow}));
  EXPECT_EQ(PixelAt(200, 250), 15);
  EXPECT_EQ(PixelAt(300, 250), 1);  // desktop where only the Notepad was

  // And the Diary's own close icon, by the right button.
  Press(static_cast<int16_t>(d->x + 24), static_cast<int16_t>(d->y + d->h - 8),
        BUTTON_RIGHT);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(PixelAt(200, 250), 1);

  // Opened again at the same place.
  Press(490, 25, BUTTON_LEFT);
  EXPECT_EQ(DiaryWindow->x, 100);
  EXPECT_EQ(DiaryWindow->y, 200);
  EXPECT_EQ(PixelAt(200, 250), 15);
}

TEST_F(AppWindowsTest, WorkAreaScrollBarsAndToggleChangeNothing) {
  Press(450, 25, BUTTON_LEFT);
  Press(490, 25, BUTTON_LEFT);
  const Screen before = CurrentScreen();
  const std::vector<Window*> stack = Stack();
  for (const Window* w : {static_cast<const Window*>(DiaryWindow),
                          static_cast<const Window*>(NotepadWindow)}) {
    const int x = w->x, y = w->y, r = w->x + w->w, t = w->y + w->h;
    const int16_t points[][2] = {
        {static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 40)},  // work
        {static_cast<int16_t>(r - 8), static_cast<int16_t>(t - 8)},    // toggle
        {static_cast<int16_t>(r - 8), static_cast<int16_t>(t - 24)},   // up
        {static_cast<int16_t>(r - 8), static_cast<int16_t>(y + 24)},   // down
        {static_cast<int16_t>(r - 8), static_cast<int16_t>(y + 50)},   // trough
        {static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)},    // left
        {static_cast<int16_t>(r - 24), static_cast<int16_t>(y + 8)},   // right
        {static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 8)},   // trough
    };
    for (const auto& p : points) {
      // Only points of the front window, or of the back one outside it.
      if (WindowAt(p[0], p[1]) != w) continue;
      Press(p[0], p[1], BUTTON_LEFT);
      Press(p[0], p[1], BUTTON_RIGHT);
    }
  }
  EXPECT_EQ(Stack(), stack);
  EXPECT_TRUE(ScreensMatch(CurrentScreen(), before, TestLabel("app_windows", "before")));
}

TEST_F(AppWindowsTest, NotepadIsHeldWithinItsLimits) {
  Press(450, 25, BUTTON_LEFT);
  Window* n = NotepadWindow;
  ResizeBy(n, 250, 460);  // far past the top-left: the minimum holds
  EXPECT_EQ(n->w, 160);
  EXPECT_EQ(n->h, 120);
  EXPECT_EQ(n->x, 200);
  EXPECT_EQ(n->y + n->h, 300);  // the top edge stays
  SaveShot("smallest");

  Window big{};
  big.x = 0;
  big.y = 50;
  big.w = 700;
  big.h = 470;
  WindowSetGeometry(n, &big);
  EXPECT_EQ(n->w, 640);
  EXPECT_EQ(n->h, 430);
  EXPECT_EQ(n->x, 0);
  EXPECT_EQ(n->y, 50);
}

TEST_F(AppWindowsTest, DiaryShrinksToItsDecorationsOnly) {
  Press(490, 25, BUTTON_LEFT);
  Window* d = DiaryWindow;
  ResizeBy(d, 50, 470);
  // 5 title characters and 5 icon cells wide, 64 high with its scroll bar.
  EXPECT_EQ(d->w, 130);
  EXPECT_EQ(d->h, 64);
  EXPECT_EQ(d->x, 100);
  SaveShot("diary-smallest");
}

class AppStartTest : public DesktopTest {};

TEST_F(AppStartTest, NoMemoryLeavesTheTasksWithoutWindows) {
  WindowStackInit();
  platform::set_alloc_failure([](uint64_t, size_t) { return true; });
  DiaryInit();
  NotepadInit();
  platform::set_alloc_failure(nullptr);
  EXPECT_EQ(DiaryWindow, nullptr);
  EXPECT_EQ(NotepadWindow, nullptr);
  EXPECT_EQ(TheTaskTable.TaskCount, 2);
  EXPECT_EQ(TheWindowStack.registered_count, 0);
  for (const EvHandler handler : {&DiaryEvHandler, &NotepadEvHandler}) {
    SharedEvent.type = EV_CLICK;
    SharedEvent.buttons = BUTTON_LEFT;
    SharedEvent.window = ICON_BAR_WINDOW;
    EXPECT_EQ(DispatchEvent(handler, &SharedEvent), 1);
    SharedEvent.type = EV_CLOSE;
    EXPECT_EQ(DispatchEvent(handler, &SharedEvent), 1);
  }
  EXPECT_TRUE(TheWindowStack.stack[0].window == nullptr);
}

}  // namespace
