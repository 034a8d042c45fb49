// Ring of outgoing bytes of a host line.
#include "door/line/host_line_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

OutgoingBuffer::OutgoingBuffer(size_t capacity) : bytes_(capacity), mask_(capacity - 1) {
  assert(capacity > 0 && (capacity & mask_) == 0);
}

void OutgoingBuffer::PushRun(const uint8_t* bytes, size_t count) {
  const size_t at = pushed_ & mask_;
  const size_t first = std::min(count, Capacity() - at);
  std::memcpy(bytes_.data() + at, bytes, first);
  std::memcpy(bytes_.data(), bytes + first, count - first);
  pushed_ += count;
}

int OutgoingBuffer::Peek(iovec spans[2]) const {
  const size_t size = Size();
  if (size == 0) return 0;
  const size_t at = consumed_ & mask_;
  const size_t first = std::min(size, Capacity() - at);
  // The ring's bytes are not changed through these spans; iovec wants them writable.
  uint8_t* base = const_cast<uint8_t*>(bytes_.data());
  spans[0] = {base + at, first};
  if (first == size) return 1;
  spans[1] = {base, size - first};
  return 2;
}

void OutgoingBuffer::Consume(size_t count) {
  assert(count <= Size());
  consumed_ += count;
}
