// The type-ahead ring. A limited queue holds its whole ring from the start,
// so a live host never allocates while keys arrive; an unlimited one
// doubles its ring as keys pile up.
#include "hosts/kit/key_queue.h"

#include <algorithm>

namespace platform {
namespace {

constexpr size_t kFirstUnlimitedRing = 256;

}  // namespace

KeyQueue::KeyQueue(size_t limit)
    : limit_(limit),
      ring_(limit == kUnlimited ? kFirstUnlimitedRing : std::max<size_t>(limit, 1)) {}

bool KeyQueue::push(const uint8_t* bytes, size_t count) {
  if (count == 0 || count > limit_ - count_) return false;
  if (count_ + count > ring_.size()) grow(count_ + count);
  for (size_t i = 0; i < count; ++i) {
    ring_[(head_ + count_) % ring_.size()] = bytes[i];
    ++count_;
  }
  return true;
}

uint8_t KeyQueue::pop() {
  if (count_ == 0) return 0;
  const uint8_t byte = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --count_;
  return byte;
}

void KeyQueue::clear() {
  head_ = 0;
  count_ = 0;
}

void KeyQueue::grow(size_t needed) {
  size_t size = ring_.size();
  while (size < needed) size *= 2;
  std::vector<uint8_t> ring(size);
  for (size_t i = 0; i < count_; ++i) ring[i] = at(i);
  ring_.swap(ring);
  head_ = 0;
}

}  // namespace platform
