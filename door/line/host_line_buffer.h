// The bytes a host line has accepted from its UART but not yet written to the
// descriptor: a fixed ring, so a full one is the line's signal to refuse. Plain
// data: the line's engine owns it, under the line's lock. Its capacity is a
// power of two, so a position in it is a running count masked.
#pragma once

#include <sys/uio.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class OutgoingBuffer {
 public:
  explicit OutgoingBuffer(size_t capacity);

  size_t Capacity() const { return bytes_.size(); }
  size_t Size() const { return pushed_ - consumed_; }
  bool Empty() const { return pushed_ == consumed_; }
  size_t Room() const { return Capacity() - Size(); }

  // Room must have been checked. The UART hands over one byte at a time: that
  // one is stored here, without a call.
  void Push(const uint8_t* bytes, size_t count) {
    assert(count <= Room());
    if (count == 1) {
      bytes_[pushed_++ & mask_] = bytes[0];
      return;
    }
    PushRun(bytes, count);
  }

  // The oldest bytes as at most two spans (the ring wraps), removing nothing;
  // the count of spans filled. They stay valid until consumed: pushes only
  // ever fill the room after them.
  int Peek(iovec spans[2]) const;
  void Consume(size_t count);
  void Clear() { consumed_ = pushed_; }

 private:
  void PushRun(const uint8_t* bytes, size_t count);

  std::vector<uint8_t> bytes_;
  size_t mask_;  // capacity - 1
  // Running counts of bytes pushed and consumed; their difference is the size.
  size_t pushed_ = 0;
  size_t consumed_ = 0;
};
