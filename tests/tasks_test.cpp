// The task table: registration, dispatch, the current task and the idle
// rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tasks/task.h"

namespace {

struct Received {
  int task;
  Event event;
};

std::vector<Received> g_received;

template <int N>
int16_t Handler(Event* event) {
  g_received.push_back({N, *event});
  return 1;
}

// Dispatches a click to Handler<1> from inside its own handling, the way a
// task that opens its window receives EV_REDRAW before its click returns.
int16_t Nesting(Event* event) {
  g_received.push_back({100, *event});
  if (event->type == EV_CLICK) {
    SharedEvent.type = EV_REDRAW;
    DispatchEvent(Handler<1>, &SharedEvent);
  }
  return 1;
}

const Image kIcon[] = {1, 1, 0};

class TaskTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TaskTableReset();
    g_received.clear();
  }
  static int16_t Register(EvHandler handler, int16_t left = 0,
                          const char* name = "Task") {
    return RegisterTask(name, handler, kIcon, left);
  }
  // Registers the six built-in tasks' shapes: five right, then one left.
  static void RegisterSix() {
    Register(Handler<0>);
    Register(Handler<1>);
    Register(Handler<2>);
    Register(Handler<3>);
    Register(Handler<4>);
    Register(Handler<5>, 1);
  }
};

TEST_F(TaskTableTest, LoadState) {
  EXPECT_EQ(TheTaskTable.CurrentTask, -1);
  EXPECT_EQ(TheTaskTable.TaskCount, 0);
  EXPECT_EQ(CurrentTaskHandler(), nullptr);
}

TEST_F(TaskTableTest, PositionsFollowRegistrationOrderOnEachSide) {
  RegisterSix();
  const int16_t expected[] = {1, 2, 3, 4, 5, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TheTaskTable.slots[i].IPos, expected[i]);
  EXPECT_EQ(TheTaskTable.TaskCount, 6);
  EXPECT_EQ(TheTaskTable.CurrentTask, 5);
  EXPECT_EQ(CurrentTaskHandler(), Handler<5>);
  // A second left-end task counts only the left side.
  EXPECT_EQ(Register(Handler<6>, 1), 1);
  EXPECT_EQ(TheTaskTable.slots[6].IPos, -2);
}

TEST_F(TaskTableTest, RefusalsChangeNothing) {
  ASSERT_EQ(Register(Handler<0>), 1);
  const TaskTable before = TheTaskTable;
  EXPECT_EQ(Register(Handler<0>), 0);  // same handler again
  EXPECT_EQ(Register(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &TheTaskTable, sizeof before), 0);

  for (int16_t ok : {Register(Handler<1>), Register(Handler<2>),
                     Register(Handler<3>), Register(Handler<4>),
                     Register(Handler<5>), Register(Handler<6>),
                     Register(Handler<7>)}) {
    EXPECT_EQ(ok, 1);
  }
  const TaskTable full = TheTaskTable;
  EXPECT_EQ(Register(Handler<8>), 0);  // a ninth task
  EXPECT_EQ(Register(nullptr), 0);
  EXPECT_EQ(std::memcmp(&full, &TheTaskTable, sizeof full), 0);
}

TEST_F(TaskTableTest, LongNamesAreCutToFifteenCharacters) {
  Register(Handler<0>, 0, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(TheTaskTable.slots[0].AppName, "ABCDEFGHIJKLMNO");
}

TEST_F(TaskTableTest, IdleRotation) {
  IdleStep();  // empty table: nothing called, cursor at slot 0
  EXPECT_TRUE(g_received.empty());
  EXPECT_EQ(TheTaskTable.CurrentTask, 0);

  TaskTableReset();
  RegisterSix();  // current task is slot 5
  IdleStep();
  IdleStep();
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].task, 0);
  EXPECT_EQ(g_received[1].task, 1);
  EXPECT_EQ(g_received[0].event.type, EV_NULL);

  // After a click sent to slot 2 the rotation continues behind it.
  SharedEvent.type = EV_CLICK;
  DispatchEvent(Handler<2>, &SharedEvent);
  g_received.clear();
  IdleStep();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].task, 3);
}

TEST_F(TaskTableTest, IdleEventWritesOnlyItsType) {
  RegisterSix();
  SharedEvent.type = EV_CLICK;
  SharedEvent.x = 12;
  SharedEvent.y = 34;
  SharedEvent.buttons = 5;
  SharedEvent.window = ICON_BAR_WINDOW;
  SharedEvent.control = 7;
  SharedEvent.key = 99;
  IdleStep();
  ASSERT_EQ(g_received.size(), 1u);
  const Event& e = g_received[0].event;
  EXPECT_EQ(e.type, EV_NULL);
  EXPECT_EQ(e.x, 12);
  EXPECT_EQ(e.y, 34);
  EXPECT_EQ(e.buttons, 5);
  EXPECT_EQ(e.window, ICON_BAR_WINDOW);
  EXPECT_EQ(e.control, 7);
  EXPECT_EQ(e.key, 99);
}

TEST_F(TaskTableTest, DispatchMovesTheCurrentTaskAndIsNotRestored) {
  Register(Nesting);
  Register(Handler<1>);
  Register(Handler<2>);
  SharedEvent.type = EV_CLICK;
  EXPECT_EQ(DispatchEvent(Nesting, &SharedEvent), 1);
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[1].task, 1);
  EXPECT_EQ(g_received[1].event.type, EV_REDRAW);
  EXPECT_EQ(TheTaskTable.CurrentTask, 1);  // the task called last

  // A handler not in the table is still called; the current task stays.
  g_received.clear();
  EXPECT_EQ(DispatchEvent(Handler<7>, &SharedEvent), 1);
  EXPECT_EQ(g_received.size(), 1u);
  EXPECT_EQ(TheTaskTable.CurrentTask, 1);

  // A null handler calls nothing and makes the first free slot current.
  EXPECT_EQ(DispatchEvent(nullptr, &SharedEvent), 0);
  EXPECT_EQ(TheTaskTable.CurrentTask, 3);
}

TEST_F(TaskTableTest, LookupsByIconPosition) {
  RegisterSix();
  EXPECT_EQ(IconAtPos(0), nullptr);  // no registered task keeps 0
  EXPECT_EQ(TheTaskTable.CurrentTask, 5);
  EXPECT_EQ(HandlerAtPos(3), Handler<2>);
  EXPECT_EQ(TheTaskTable.CurrentTask, 2);
  EXPECT_EQ(IconAtPos(-1), kIcon);
  EXPECT_EQ(TheTaskTable.CurrentTask, 5);
  EXPECT_EQ(HandlerAtPos(9), nullptr);
  EXPECT_EQ(TheTaskTable.CurrentTask, 5);
}

}  // namespace
