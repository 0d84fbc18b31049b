// The applications' window records as start-up makes them, one row each:
// place, size, limits, flags, title, pictures, owner and icon; and what a
// start-up without memory for the window or with its task refused leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "apps/calculator.h"
#include "apps/clock.h"
#include "apps/diary.h"
#include "apps/notepad.h"
#include "platform/memory.h"
#include "res/resources.h"
#include "tasks/task.h"
#include "tests/support/fixture.h"
#include "wm/stack.h"
#include "wm/window.h"

namespace {

struct AppRecord {
  const char* name;
  void (*start)();
  Window* const* window;  // where the application keeps its window
  EvHandler owner;
  const Image* const* icon;
  int16_t x, y, w, h;
  int16_t min_w, max_w;
  uint16_t flags;
  const char* title;
  const Image* const* b_image;  // null: none
  // Whether its task stays registered when its window cannot be made.
  bool task_without_window;
};

constexpr uint16_t kFaceFlags = WF_TITLE | WF_RESERVED | WF_NO_FILL;
constexpr uint16_t kPlainFlags = WF_TITLE | WF_RESERVED | WF_VSCROLL | WF_HSCROLL;

const AppRecord kRecords[] = {
    {"Calculator", CalculatorInit, &TheCalc.window, CalculatorEvHandler, &CalculatorIcon,
     263, 136, 113, 207, -1, -1, kFaceFlags, "", &CalculatorFace, false},
    {"Clock", ClockInit, &TheClock.window, ClockEvHandler, &ClockIcon,
     540, 330, 100, 150, -1, -1, kFaceFlags, "Clock", nullptr, true},
    {"Diary", DiaryInit, &DiaryWindow, DiaryEvHandler, &DiaryIcon,
     100, 200, 180, 240, -1, -1, kPlainFlags, "Diary", nullptr, true},
    // Its limits: what its title bar needs, the screen less the icon bar.
    {"Notepad", NotepadInit, &NotepadWindow, NotepadEvHandler, &NotepadIcon,
     200, 180, 240, 120, 160, 640, kPlainFlags, "Note-Pad", nullptr, true},
};

class AppRecordTest : public DesktopTest, public ::testing::WithParamInterface<AppRecord> {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    WindowStackInit();
  }
};

TEST_P(AppRecordTest, StartUpRegistersItsWindowAndTask) {
  const AppRecord& app = GetParam();
  app.start();
  const Window* w = *app.window;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->x, app.x);
  EXPECT_EQ(w->y, app.y);
  EXPECT_EQ(w->w, app.w);
  EXPECT_EQ(w->h, app.h);
  EXPECT_EQ(w->min_w, app.min_w);
  EXPECT_EQ(w->max_w, app.max_w);
  EXPECT_EQ(w->flags, app.flags);
  EXPECT_STREQ(w->title, app.title);
  EXPECT_EQ(w->b_image, app.b_image != nullptr ? *app.b_image : nullptr);
  EXPECT_EQ(w->c_image, nullptr);
  EXPECT_EQ(WindowOwner(w), app.owner);
  EXPECT_EQ(TheWindowStack.registered_count, 1);
  ASSERT_EQ(TheTaskTable.TaskCount, 1);
  EXPECT_STREQ(TheTaskTable.slots[0].AppName, app.name);
  EXPECT_EQ(TheTaskTable.slots[0].IconData, *app.icon);
}

TEST_P(AppRecordTest, NoMemoryForTheWindowMakesNone) {
  const AppRecord& app = GetParam();
  platform::set_alloc_failure([](uint64_t, size_t) { return true; });
  app.start();
  platform::set_alloc_failure(nullptr);
  EXPECT_EQ(*app.window, nullptr);
  EXPECT_EQ(TheTaskTable.TaskCount, app.task_without_window ? 1 : 0);
  EXPECT_EQ(TheWindowStack.registered_count, 0);
}

TEST_P(AppRecordTest, RefusedTaskGetsNoWindow) {
  const AppRecord& app = GetParam();
  ASSERT_EQ(RegisterTask(app.name, app.owner, *app.icon, 0), 1);
  app.start();
  EXPECT_EQ(*app.window, nullptr);
  EXPECT_EQ(TheTaskTable.TaskCount, 1);
  EXPECT_EQ(TheWindowStack.registered_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Apps, AppRecordTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<AppRecord>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
