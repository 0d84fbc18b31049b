// The program's resources (its manifest) linked into this test as into
// veltrin.exe: the system starts the process per-monitor DPI aware (v2),
// so windows are sized in physical pixels and never stretched.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(DpiAwareness, TheManifestMakesTheProgramPerMonitorAware) {
  const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
  // (wine 8 gives the first per-monitor context for the manifest's v2;
  // resources.sh checks that the manifest asks for v2.)
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
