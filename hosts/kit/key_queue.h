// The keyboard type-ahead every host fills and the keyboard service reads:
// a ring of bytes that takes a key whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class KeyQueue {
 public:
  // A PC keyboard buffer drops keys typed while it is full; a live host
  // holds this many bytes. The replay host takes every key its script
  // gives, however many wait.
  static constexpr size_t kTypeAhead = 4096;
  static constexpr size_t kUnlimited = SIZE_MAX;

  explicit KeyQueue(size_t limit = kTypeAhead);

  // Appends the bytes of one key (a character, or 0 and its extended code);
  // false, and nothing appended, when they do not all fit or count is 0.
  bool push(const uint8_t* bytes, size_t count);
  // The oldest byte, removed; 0 when the queue is empty.
  uint8_t pop();
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  // The byte i places behind the oldest (i < size()), without taking it.
  uint8_t at(size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
  void clear();

 private:
  void grow(size_t needed);

  size_t limit_;
  std::vector<uint8_t> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace platform
