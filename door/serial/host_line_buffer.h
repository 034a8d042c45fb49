// The bytes a host line has accepted from its UART but not yet written to the
// descriptor: a fixed ring, so a full one is the line's signal to refuse.
//
// One producer and one consumer at a time, without a lock between them: the
// UART's transmitter pushes (it runs with the machine's interrupt lock held),
// and whichever thread writes to the descriptor consumes (the line serialises
// its writers). The producer never waits on a write in progress, so a byte
// sent costs a store and an index, not a lock round.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class OutgoingBuffer {
 public:
  explicit OutgoingBuffer(size_t capacity);

  size_t Capacity() const { return bytes_.size(); }
  // Either side may ask; the answer may be out of date by the other's latest step.
  size_t Size() const;
  bool Empty() const { return Size() == 0; }
  size_t Room() const { return Capacity() - Size(); }

  // Producer: room must have been checked.
  void Push(const uint8_t* bytes, size_t count);

  // Consumer: the oldest bytes as at most two spans (the ring wraps), removing
  // nothing; the count of spans filled.
  int Peek(iovec spans[2]) const;
  void Consume(size_t count);
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  // Running counts of bytes pushed and consumed; their difference is the size.
  std::atomic<size_t> pushed_{0};
  std::atomic<size_t> consumed_{0};
};
