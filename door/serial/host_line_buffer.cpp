// Ring of outgoing bytes of a host line.
#include "door/serial/host_line_buffer.h"

#include <algorithm>
#include <cassert>

void OutgoingBuffer::Push(uint8_t byte) {
  assert(!Full());
  bytes_[(head_ + count_) % kCapacity] = byte;
  ++count_;
}

size_t OutgoingBuffer::Peek(uint8_t* out, size_t size) const {
  const size_t total = std::min(size, count_);
  for (size_t i = 0; i < total; ++i) out[i] = bytes_[(head_ + i) % kCapacity];
  return total;
}

void OutgoingBuffer::Consume(size_t count) {
  assert(count <= count_);
  head_ = (head_ + count) % kCapacity;
  count_ -= count;
}
