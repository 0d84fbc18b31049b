// A long random session on the real desktop: the invariants after every
// pass, and no allocation after start-up beyond each window's first drawing.
//
// The length is VELTRIN_SOAK_STEPS input steps (200000 by default, which
// suits CI); the seed is VELTRIN_SOAK_SEED (1). The full-length run:
//   VELTRIN_SOAK_STEPS=1000000 build/tests/soak_test
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "apps/calculator.h"
#include "apps/clock.h"
#include "platform/platform.h"
#include "shell/desktop.h"
#include "tests/support/driven_desktop.h"

namespace {

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return end != nullptr && *end == '\0' ? value : fallback;
}

class SoakTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetDesktopState();
    platform::install(nullptr);
  }
};

TEST_F(SoakTest, RandomSessionKeepsEveryInvariantAndAllocatesNothingNew) {
  const uint64_t steps = EnvNumber("VELTRIN_SOAK_STEPS", 200000);
  const uint64_t seed = EnvNumber("VELTRIN_SOAK_SEED", 1);
  RandomSource bytes(seed);
  StepDecoder decoder(bytes, steps);
  DrivenBackend::Checks checks;
  checks.keep_running = true;  // quitting would cut the session short
  checks.screen_every = 4;     // the picture against a whole repaint
  DrivenBackend backend(std::ref(decoder), checks);

  EXPECT_EQ(RunDriven(backend), 0);

  EXPECT_EQ(backend.violation(), "");
  // The session ran to the end of its input rather than stopping early.
  EXPECT_EQ(decoder.steps(), steps);
  EXPECT_EQ(TheShell.QuitRequested, 0);
  std::printf("soak: seed %llu, %llu steps, %llu pointer reads, %llu input "
              "polls, %llu allocations at start-up, %llu after it\n",
              static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(decoder.steps()),
              static_cast<unsigned long long>(backend.pointer_reads()),
              static_cast<unsigned long long>(platform::poll_count()),
              static_cast<unsigned long long>(backend.start_allocations()),
              static_cast<unsigned long long>(backend.last_allocations() -
                                              backend.start_allocations()));

  // A session of this length draws both windows that cache their
  // background, and those caches are the only blocks allocated after
  // start-up.
  if (steps < 10000) return;
  ASSERT_NE(TheCalc.window, nullptr);
  ASSERT_NE(TheClock.window, nullptr);
  EXPECT_NE(TheCalc.window->c_image, nullptr);
  EXPECT_NE(TheClock.window->c_image, nullptr);
  EXPECT_EQ(backend.last_allocations() - backend.start_allocations(), 2u);
}

}  // namespace
