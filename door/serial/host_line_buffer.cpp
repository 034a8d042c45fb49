// Ring of outgoing bytes of a host line.
#include "door/serial/host_line_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

OutgoingBuffer::OutgoingBuffer(size_t capacity) : bytes_(capacity) {}

// Both counts are read in sequential order: the line's idle and refused marks
// are stored, then the size looked at again, on the other side of each store
// of a count (host_line.cpp).
size_t OutgoingBuffer::Size() const {
  // Consumed first: read the other way round, a consume in between could make
  // the difference negative.
  const size_t consumed = consumed_.load(std::memory_order_seq_cst);
  return pushed_.load(std::memory_order_seq_cst) - consumed;
}

void OutgoingBuffer::Push(const uint8_t* bytes, size_t count) {
  const size_t pushed = pushed_.load(std::memory_order_relaxed);
  assert(count <= Capacity() - (pushed - consumed_.load(std::memory_order_acquire)));
  const size_t at = pushed % Capacity();
  if (count == 1) {
    bytes_[at] = bytes[0];  // the UART hands over one byte at a time
  } else {
    const size_t first = std::min(count, Capacity() - at);
    std::memcpy(bytes_.data() + at, bytes, first);
    std::memcpy(bytes_.data(), bytes + first, count - first);
  }
  // Sequentially ordered against the consumer's idle mark (host_line.cpp).
  pushed_.store(pushed + count, std::memory_order_seq_cst);
}

int OutgoingBuffer::Peek(iovec spans[2]) const {
  const size_t consumed = consumed_.load(std::memory_order_relaxed);
  const size_t size = pushed_.load(std::memory_order_acquire) - consumed;
  if (size == 0) return 0;
  const size_t at = consumed % Capacity();
  const size_t first = std::min(size, Capacity() - at);
  // The ring's bytes are not changed through these spans; iovec wants them writable.
  uint8_t* base = const_cast<uint8_t*>(bytes_.data());
  spans[0] = {base + at, first};
  if (first == size) return 1;
  spans[1] = {base, size - first};
  return 2;
}

void OutgoingBuffer::Consume(size_t count) {
  const size_t consumed = consumed_.load(std::memory_order_relaxed);
  assert(count <= pushed_.load(std::memory_order_acquire) - consumed);
  consumed_.store(consumed + count, std::memory_order_seq_cst);
}

void OutgoingBuffer::Clear() {
  consumed_.store(pushed_.load(std::memory_order_acquire), std::memory_order_release);
}
