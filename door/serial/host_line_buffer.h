// The bytes a host line has accepted from its UART but not yet written to the
// descriptor: a fixed ring, so a full one is the line's signal to refuse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class OutgoingBuffer {
 public:
  static constexpr size_t kCapacity = 4096;

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  size_t Size() const { return count_; }
  size_t Room() const { return kCapacity - count_; }
  void Push(uint8_t byte);
  // Copies up to size of the oldest bytes into out (wrapping), removing nothing.
  size_t Peek(uint8_t* out, size_t size) const;
  void Consume(size_t count);
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<uint8_t, kCapacity> bytes_{};
  size_t head_ = 0;  // oldest byte
  size_t count_ = 0;
};
