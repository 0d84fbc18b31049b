// The type-ahead ring: keys in order, a key taken whole or not at all when
// the ring is full, the ring wrapping round, and the replay host's queue
// without a limit.
#include "hosts/kit/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::KeyQueue;

std::vector<uint8_t> Drain(KeyQueue& queue) {
  std::vector<uint8_t> out;
  while (!queue.empty()) out.push_back(queue.pop());
  return out;
}

TEST(KeyQueue, KeysComeOutInOrderAndEmptyGivesZero) {
  KeyQueue queue;
  const uint8_t a[] = {'a'};
  const uint8_t up[] = {0, 0x48};
  EXPECT_TRUE(queue.push(a, 1));
  EXPECT_TRUE(queue.push(up, 2));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.at(0), 'a');
  EXPECT_EQ(queue.at(2), 0x48);  // looking takes nothing
  EXPECT_EQ(Drain(queue), (std::vector<uint8_t>{'a', 0, 0x48}));
  EXPECT_EQ(queue.pop(), 0);
  EXPECT_FALSE(queue.push(a, 0));
  EXPECT_TRUE(queue.empty());
}

TEST(KeyQueue, AFullQueueDropsAKeyWholeAndWrapsRound) {
  KeyQueue queue(4);
  const uint8_t one[] = {'x'};
  const uint8_t two[] = {0, 0x3B};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.push(one, 1));
  EXPECT_FALSE(queue.push(two, 2));  // one place left: not half a key
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_TRUE(queue.push(one, 1));
  EXPECT_FALSE(queue.push(one, 1));
  EXPECT_EQ(queue.pop(), 'x');
  EXPECT_EQ(queue.pop(), 'x');
  EXPECT_TRUE(queue.push(two, 2));  // across the end of the ring
  EXPECT_EQ(Drain(queue), (std::vector<uint8_t>{'x', 'x', 0, 0x3B}));
  EXPECT_EQ(KeyQueue().push(std::vector<uint8_t>(KeyQueue::kTypeAhead + 1).data(),
                            KeyQueue::kTypeAhead + 1),
            false);
}

TEST(KeyQueue, AnUnlimitedQueueKeepsEveryKey) {
  KeyQueue queue(KeyQueue::kUnlimited);
  std::vector<uint8_t> want;
  for (int i = 0; i < 3 * static_cast<int>(KeyQueue::kTypeAhead); ++i) {
    const uint8_t byte = static_cast<uint8_t>(i % 251 + 1);
    if (i % 7 == 6) {
      ASSERT_EQ(queue.pop(), want.front());  // the ring's start moves on
      want.erase(want.begin());
    }
    ASSERT_TRUE(queue.push(&byte, 1));
    want.push_back(byte);
  }
  EXPECT_EQ(Drain(queue), want);
}

}  // namespace
