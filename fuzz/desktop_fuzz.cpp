// Fuzz target: the bytes become a session on the real desktop (pointer
// states anywhere, presses, drags, keys of every value, clock changes), with
// allocation failures chosen by the first byte; the invariants must hold at
// every pass and nothing may crash or misbehave under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/platform.h"
#include "shell/desktop.h"
#include "tests/support/driven_desktop.h"

namespace {

// First byte: 0 to 31 fails that one allocation (start-up makes 21, the
// cached images come next), 32 to 39 fails every allocation from 3 x (n -
// 32) on, anything else fails none. Returns the first ordinal that fails.
uint64_t ChooseAllocationFailures(DrivenBackend& backend, uint8_t mode) {
  if (mode < 32) {
    backend.fail_allocations(mode, mode);
    return mode;
  }
  if (mode < 40) {
    backend.fail_allocations(3u * (mode - 32u), UINT64_MAX);
    return 3u * (mode - 32u);
  }
  return UINT64_MAX;
}

// Start-up is the same for every input whose failures come after it: it
// runs once, and those inputs begin from the desktop it left (the
// allocations counted on from there).
StartedDesktop g_started;
uint64_t g_start_allocations = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SpanSource source(data + 1, size - 1);
  StepDecoder decoder(source);
  {
    DrivenBackend::Checks checks;
    checks.screen_every = 64;  // and once more as the input runs out
    DrivenBackend backend(std::ref(decoder), checks);
    const uint64_t first_failing = ChooseAllocationFailures(backend, data[0]);
    const bool resumes = g_started != nullptr && first_failing >= g_start_allocations;
    if (resumes) {
      ResumeDriven(*g_started, backend);
    } else if (g_started == nullptr && first_failing == UINT64_MAX) {
      RunDriven(backend, &g_started);
      g_start_allocations = backend.start_allocations();
    } else {
      RunDriven(backend);
    }
    if (!backend.violation().empty()) {
      std::fprintf(stderr, "invariant violated: %s\n",
                   backend.violation().c_str());
      std::abort();
    }
    // What the input allocated is released before it ends, as the fuzzer
    // expects (the saved desktop keeps its own blocks).
    if (g_started != nullptr) {
      RestoreDesktop(*g_started, nullptr);
    } else {
      ResetDesktopState();
    }
  }
  return 0;
}
