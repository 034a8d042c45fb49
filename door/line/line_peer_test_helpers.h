// For the tests of lines made at open (a connection, the probe): the far end's
// reads with a bound, and a stand-in UART that keeps the keys it is given.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "door/line/host_line_modem.h"
#include "door/machine/interrupts.h"
#include "door/machine/serial_line.h"

// Reads until count bytes came or nothing more arrives for a second.
inline std::string ReadFor(int fd, size_t count) {
  std::string got;
  char chunk[4096];
  while (got.size() < count) {
    pollfd in = {fd, POLLIN, 0};
    if (poll(&in, 1, 1000) <= 0) break;
    const ssize_t n = read(fd, chunk, std::min(sizeof chunk, count - got.size()));
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

inline bool WritePeer(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// As the UART hands bytes to its line.
inline void SendToLine(SerialLine& line, const std::string& bytes) {
  InterruptsOff off;
  for (char c : bytes) line.Send(static_cast<uint8_t>(c));
}

class KeyRecorder : public UartLineEvents {
 public:
  void LineReceived(uint8_t byte) override {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_ += static_cast<char>(byte);
    changed_.notify_all();
  }
  void LineTransmitterReady() override {}
  void LineModemInputs(uint8_t msrHighBits) override {
    std::lock_guard<std::mutex> lock(mutex_);
    carrierLost_ = !(msrHighBits & MsrCarrier);
    changed_.notify_all();
  }
  // The keys once count have come, or what came within a second.
  std::string Keys(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(1), [&] { return keys_.size() >= count; });
    return keys_;
  }
  bool WaitForCarrierLoss() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(1), [&] { return carrierLost_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string keys_;
  bool carrierLost_ = false;
};
