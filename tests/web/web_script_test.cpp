// A page's replay script carried out at the program's polls by the replay
// tool's rules, and its messages without a script name.
#include "hosts/web/web_script.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WebScript, MalformedScriptIsRefusedWithLineAndReason) {
  WebScriptRun run;
  EXPECT_EQ(run.start("run 5\n\nbogus 1\n"), "3: unknown command \"bogus\"");
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.step(true), nullptr);
  EXPECT_EQ(run.start("pointer 10\n"), "1: pointer needs X Y [BUTTONS]");
}

TEST(WebScript, OneLinePerPollAndPointerLinesAtPointerReads) {
  WebScriptRun run;
  ASSERT_EQ(run.start("key a\nrun 0\npointer 5 6 left\nrun 2\nshot s\n"), "");
  const ScriptLine* line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kKeys);
  EXPECT_EQ(run.step(false), nullptr);  // the pointer waits for a read
  line = run.step(true);                // `run 0` takes no poll
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kPointer);
  EXPECT_EQ(line->x, 5);
  EXPECT_EQ(line->y, 6);
  EXPECT_EQ(run.step(false), nullptr);  // run 2: two polls
  EXPECT_EQ(run.step(false), nullptr);
  line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kShot);
  EXPECT_FALSE(run.done());
  EXPECT_EQ(run.step(false), nullptr);  // ran out: done at the next poll
  EXPECT_TRUE(run.done());
}

TEST(WebScript, StallsWhenAPointerLineIsNeverRead) {
  WebScriptRun run;
  ASSERT_EQ(run.start("key a\npointer 1 1\n"), "");
  ASSERT_NE(run.step(false), nullptr);
  for (uint64_t i = 2; i < WebScriptRun::kStallPolls; ++i) {
    ASSERT_EQ(run.step(false), nullptr);
  }
  EXPECT_EQ(run.stalled(), "");
  run.step(false);
  EXPECT_EQ(run.stalled(), "2: stalled");
}

}  // namespace
}  // namespace platform
