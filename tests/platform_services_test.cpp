// The platform services above a backend: pointer visibility nesting, input
// polls and the abnormal end, forwarding with and without a backend, and the
// allocator's failure injection and reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// A backend that records what it is asked and can be told to end.
class FakeBackend : public platform::Backend {
 public:
  bool mouse = true;
  bool end = false;
  std::vector<int> levels;  // every visibility level told
  std::vector<uint8_t> keys;
  int mouse_reads = 0, key_tests = 0, retraces = 0;
  std::string console;

  bool open_display() override { return true; }
  void close_display() override {}
  void wait_retrace() override { ++retraces; }
  bool mouse_present() override { return mouse; }
  platform::MouseReading read_mouse() override {
    ++mouse_reads;
    return {12, 34, platform::kDeviceButtonRight};
  }
  bool key_waiting() override {
    ++key_tests;
    return !keys.empty();
  }
  uint8_t read_key_byte() override {
    const uint8_t k = keys.front();
    keys.erase(keys.begin());
    return k;
  }
  platform::TimeOfDay time_of_day() override { return {13, 5, 9, 50}; }
  platform::CalendarDate date() override { return {2031, 12, 24}; }
  void console_write(std::string_view text) override { console += text; }
  bool end_requested() override { return end; }
  void pointer_visibility_changed(int level) override { levels.push_back(level); }
};

class PlatformServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::install(&backend_); }
  void TearDown() override {
    platform::install(nullptr);
    platform::memory_reset();
  }
  FakeBackend backend_;
};

TEST_F(PlatformServicesTest, PointerLevelNestsAndNeverRisesAboveZero) {
  EXPECT_EQ(platform::mouse_reset(), 0xFFFF);
  EXPECT_EQ(platform::mouse_level(), -1);
  platform::mouse_show();
  EXPECT_EQ(platform::mouse_level(), 0);
  platform::mouse_hide();
  platform::mouse_hide();
  platform::mouse_show();
  EXPECT_EQ(platform::mouse_level(), -1);  // still hidden
  platform::mouse_show();
  platform::mouse_show();  // already shown: no change
  EXPECT_EQ(platform::mouse_level(), 0);
  platform::mouse_hide();
  EXPECT_EQ(platform::mouse_level(), -1);
  EXPECT_EQ(backend_.levels, (std::vector<int>{-1, 0, -1, -2, -1, 0, 0, -1}));

  // A reset hides the pointer again, whatever the level was.
  platform::mouse_show();
  EXPECT_EQ(platform::mouse_reset(), 0xFFFF);
  EXPECT_EQ(platform::mouse_level(), -1);
}

TEST_F(PlatformServicesTest, NoMouseOrNoBackendResetsToZero) {
  backend_.mouse = false;
  EXPECT_EQ(platform::mouse_reset(), 0);
  EXPECT_EQ(platform::mouse_level(), -1);
  platform::install(nullptr);
  EXPECT_EQ(platform::mouse_reset(), 0);
  // Everything else is a safe no-op or a default without a backend.
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(platform::mouse_read().buttons, 0);
  platform::wait_retrace();
  platform::console_write("lost");
  EXPECT_EQ(platform::clock_date().year, platform::CalendarDate{}.year);
}

TEST_F(PlatformServicesTest, ServicesForwardToTheBackend) {
  const platform::MouseReading m = platform::mouse_read();
  EXPECT_EQ(m.column, 12);
  EXPECT_EQ(m.row, 34);
  EXPECT_EQ(m.buttons, platform::kDeviceButtonRight);
  backend_.keys = {0, 0x3B};
  EXPECT_TRUE(platform::key_waiting());
  EXPECT_EQ(platform::key_read(), 0);
  EXPECT_EQ(platform::key_read(), 0x3B);
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(platform::poll_count(), 3u);  // key_read() is not a poll
  platform::wait_retrace();
  EXPECT_EQ(backend_.retraces, 1);
  EXPECT_EQ(platform::clock_time().minute, 5);
  EXPECT_EQ(platform::clock_date().year, 2031);
  platform::console_write("Hello\n");
  EXPECT_EQ(backend_.console, "Hello\n");
}

int g_hook_runs = 0;
void CountHook() { ++g_hook_runs; }

TEST_F(PlatformServicesTest, EndRequestRunsTheHookOnceThenEveryPollThrows) {
  g_hook_runs = 0;
  platform::set_abort_hook(CountHook);
  EXPECT_NO_THROW(platform::mouse_read());
  EXPECT_NO_THROW(platform::key_waiting());
  EXPECT_EQ(g_hook_runs, 0);
  EXPECT_EQ(platform::poll_count(), 2u);

  backend_.end = true;
  EXPECT_THROW(platform::key_waiting(), platform::HostEnded);
  EXPECT_EQ(g_hook_runs, 1);
  EXPECT_THROW(platform::mouse_read(), platform::HostEnded);
  EXPECT_THROW(platform::key_waiting(), platform::HostEnded);
  EXPECT_EQ(g_hook_runs, 1);
  EXPECT_EQ(platform::poll_count(), 5u);
  EXPECT_EQ(backend_.mouse_reads, 2);  // the device is read before the check

  // A new install forgets that the hook ran, and the hook itself.
  platform::install(&backend_);
  EXPECT_EQ(platform::poll_count(), 0u);
  platform::set_abort_hook(CountHook);
  EXPECT_THROW(platform::key_waiting(), platform::HostEnded);
  EXPECT_EQ(g_hook_runs, 2);
  platform::install(&backend_);
  EXPECT_THROW(platform::key_waiting(), platform::HostEnded);
  EXPECT_EQ(g_hook_runs, 2);
}

// A hook that polls itself (as one that waits for a key would) must not
// run again inside itself.
void PollingHook() {
  ++g_hook_runs;
  try {
    platform::key_waiting();
  } catch (const platform::HostEnded&) {
  }
}

TEST_F(PlatformServicesTest, HookThatPollsRunsOnce) {
  g_hook_runs = 0;
  platform::set_abort_hook(PollingHook);
  backend_.end = true;
  EXPECT_THROW(platform::mouse_read(), platform::HostEnded);
  EXPECT_EQ(g_hook_runs, 1);
}

uint64_t g_fail_ordinal = 0;
bool FailOne(uint64_t ordinal, size_t) { return ordinal == g_fail_ordinal; }
bool FailLarge(uint64_t, size_t size) { return size > 1000; }

TEST_F(PlatformServicesTest, AllocationsAreZeroedCountedAndCanBeMadeToFail) {
  platform::memory_reset();
  g_fail_ordinal = 1;
  platform::set_alloc_failure(FailOne);
  auto* a = static_cast<unsigned char*>(platform::zero_alloc(64));
  void* b = platform::zero_alloc(64);  // ordinal 1 fails
  auto* c = static_cast<unsigned char*>(platform::zero_alloc(4096));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(platform::alloc_count(), 2u);
  const std::vector<unsigned char> zeros(4096, 0);
  EXPECT_EQ(std::memcmp(a, zeros.data(), 64), 0);
  EXPECT_EQ(std::memcmp(c, zeros.data(), 4096), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % alignof(std::max_align_t), 0u);
  std::memset(c, 0xAB, 4096);  // the whole block is the caller's

  // A size-based hook, then a reset that clears hook, counts and ordinals.
  platform::set_alloc_failure(FailLarge);
  EXPECT_EQ(platform::zero_alloc(1001), nullptr);
  EXPECT_NE(platform::zero_alloc(1000), nullptr);
  platform::memory_reset();  // frees every block (LeakSanitizer agrees)
  EXPECT_EQ(platform::alloc_count(), 0u);
  EXPECT_NE(platform::zero_alloc(5000), nullptr);  // no hook any more
  platform::memory_reset();
  g_fail_ordinal = 0;
  platform::set_alloc_failure(FailOne);
  EXPECT_EQ(platform::zero_alloc(8), nullptr);  // ordinals count from 0 again
  EXPECT_NE(platform::zero_alloc(8), nullptr);
  EXPECT_EQ(platform::alloc_count(), 1u);
}

}  // namespace
