// A page's replay script carried out at the program's polls by the replay
// tool's rules, and its messages without a script name.
#include "hosts/web/web_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
  ASSERT_NE(run.step(false), nullptr);  // the key line restarts the count
  for (uint64_t i = 1; i < kScriptStallPolls; ++i) {
    ASSERT_EQ(run.step(false), nullptr);
    ASSERT_FALSE(run.done());
  }
  EXPECT_EQ(run.step(false), nullptr);
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.error(),
            "2: stalled: the program is waiting for a key at this line");
  EXPECT_EQ(run.step(true), nullptr);  // nothing more once stalled
}

// A status screen held open by `run` polls is no stall, however long; a
// pointer line right after the line that closes it is not one either.
TEST(WebScript, RunPollsAndCarriedOutLinesAreNoStall) {
  WebScriptRun run;
  const std::string hold = std::to_string(kScriptStallPolls + 5);
  ASSERT_EQ(run.start("run " + hold + "\nkey Escape\npointer 3 4\n"), "");
  for (uint64_t i = 0; i < kScriptStallPolls + 5; ++i) {
    ASSERT_EQ(run.step(false), nullptr);
  }
  const ScriptLine* line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kKeys);
  for (uint64_t i = 1; i < kScriptStallPolls; ++i) {
    ASSERT_EQ(run.step(false), nullptr);
  }
  line = run.step(true);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kPointer);
  EXPECT_EQ(run.step(false), nullptr);
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.error(), "");
}

// `at` lines take no poll and hold nothing up: the page runs at once.
TEST(WebScript, AtLinesPassWithoutAPoll) {
  WebScriptRun run;
  ASSERT_EQ(run.start("at 0\nkey a\nat 5000\nat 90000\nshot s\n"), "");
  const ScriptLine* line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kKeys);
  line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, ScriptLine::Kind::kShot);
  EXPECT_EQ(run.step(false), nullptr);
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.error(), "");
}

// A malformed line anywhere refuses the whole script before any line runs,
// the checks of the stream included: `at` times that go back, a line too
// long to hold.
TEST(WebScript, WholeScriptIsCheckedBeforeAnyLineRuns) {
  WebScriptRun run;
  EXPECT_EQ(run.start("key a\nat 10\nat 5\n").substr(0, 3), "3: ");
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.step(true), nullptr);
  const std::string long_line = "text " + std::string(5000, 'x') + "\n";
  EXPECT_EQ(run.start("key a\n" + long_line).substr(0, 3), "2: ");
  EXPECT_EQ(run.step(true), nullptr);
  // A good script after a refused one runs from its first line.
  ASSERT_EQ(run.start("key b\n"), "");
  const ScriptLine* line = run.step(false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->bytes, std::vector<uint8_t>{'b'});
}

}  // namespace
}  // namespace platform
