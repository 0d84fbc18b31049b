// A run from a saved start-up is the run a fresh start gives. The desktop
// fuzzer begins most inputs there; any state the saving missed would show
// here as another screen, console text, count or violation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apps/calculator.h"
#include "platform/platform.h"
#include "shell/desktop.h"
#include "tests/support/driven_desktop.h"

namespace {

struct Outcome {
  int status = 0;
  std::string violation;
  uint64_t pointer_reads = 0;
  uint64_t steps = 0;
  uint64_t start_allocations = 0;
  uint64_t last_allocations = 0;
  std::string console;
  std::string display;
  int quit = 0;
  std::vector<uint8_t> pixels;

  bool operator==(const Outcome&) const = default;
};

// A random session of many steps, allocation ordinal `fail` failing
// (UINT64_MAX: none); started null runs it from a fresh start.
Outcome Session(uint64_t seed, uint64_t fail, const DesktopSnapshot* started) {
  RandomSource source(seed);
  StepDecoder decoder(source, 3000);
  DrivenBackend::Checks checks;
  checks.keep_running = true;
  checks.screen_every = 16;
  DrivenBackend backend(std::ref(decoder), checks);
  if (fail != UINT64_MAX) backend.fail_allocations(fail, fail);
  Outcome outcome;
  outcome.status = started != nullptr ? ResumeDriven(*started, backend)
                                      : RunDriven(backend);
  outcome.violation = backend.violation();
  outcome.pointer_reads = backend.pointer_reads();
  outcome.steps = backend.steps();
  outcome.start_allocations = backend.start_allocations();
  outcome.last_allocations = backend.last_allocations();
  outcome.console = backend.console();
  outcome.display = TheCalc.display;
  outcome.quit = TheShell.QuitRequested;
  const uint8_t* pixels = platform::gfx().pixels();
  outcome.pixels.assign(pixels, pixels + platform::kScreenRows *
                                             platform::kScreenColumns);
  return outcome;
}

Outcome FreshSession(uint64_t seed, uint64_t fail = UINT64_MAX) {
  const Outcome outcome = Session(seed, fail, nullptr);
  ResetDesktopState();
  return outcome;
}

TEST(StartedDesktop, RunsFromTheSavedStartEqualFreshStarts) {
  // The saving run is itself a fresh start.
  StartedDesktop started;
  {
    RandomSource source(1);
    StepDecoder decoder(source, 3000);
    DrivenBackend backend(std::ref(decoder));
    RunDriven(backend, &started);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(backend.violation(), "");
  }
  RestoreDesktop(*started, nullptr);

  // Runs from the saved start one after another (each changes windows,
  // records and cached images the next must not see), with fresh starts
  // between that reset everything; one fails an allocation after start-up.
  struct Case {
    uint64_t seed;
    uint64_t fail;
    bool fresh_start_before;
  };
  const Case cases[] = {
      {2, UINT64_MAX, false}, {3, UINT64_MAX, false}, {4, 25, false},
      {5, UINT64_MAX, true},  {6, UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    if (c.fresh_start_before) FreshSession(100 + c.seed, 3);
    const Outcome resumed = Session(c.seed, c.fail, started.get());
    RestoreDesktop(*started, nullptr);
    const Outcome fresh = FreshSession(c.seed, c.fail);
    EXPECT_EQ(resumed.violation, "");
    EXPECT_GT(resumed.pointer_reads, 1000u);
    EXPECT_EQ(resumed.console, fresh.console);
    EXPECT_TRUE(resumed == fresh);
  }
  started.reset();
  ResetDesktopState();
  platform::install(nullptr);
}

}  // namespace
