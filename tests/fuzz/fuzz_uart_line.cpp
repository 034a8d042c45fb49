// The UART model's line side under the Com driver: the input is a script of
// steps (the caller's bytes, modem-line changes, held and released interrupts,
// timer ticks, and the driver's writes, reads, counts, closes and reopens),
// all on one thread so that every run repeats. A model of what the caller
// must see and what the door must read is kept beside it: every byte the
// driver accepted reaches the line once and in order, every byte delivered to
// an open port with room in its ring is read once and in order, and the modem
// snapshot follows the lines as the UART reports their changes.
#include <algorithm>
#include <string>

#include "door/com/com.h"
#include "door/com/com_state.h"
#include "door/machine/com_ports.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/simulated_line.h"
#include "door/machine/tick_source.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

constexpr uint8_t BiosMask = 0xB8;  // the 8259 mask as the BIOS leaves it
constexpr uint8_t DriverVectors[] = {0x0B, 0x0C, 0x1C, 0x20, 0x21, 0x28};
constexpr uint8_t CarrierLines = 0xB0;  // DCD, DSR, CTS
constexpr uint8_t Ring = 0x40;

// Speed codes the driver takes, and a few it refuses.
constexpr int16_t SpeedCodes[] = {2400, 9600, 300, 19200, -384, -1152, 0, 3, -1, 32767};

// Reads the script; every read past the end gives 0.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t count) {
    count = std::min(count, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A long run of one byte: a count byte (times 40, past the ring's size), then the byte.
std::string Burst(Script& script) {
  size_t count = 40 * size_t(script.Byte());
  char byte = char(script.Byte());
  return std::string(count, byte);
}

class LineRun {
 public:
  LineRun() {
    SetTickSourceEnabled(false);
    ComDriverReset();
    for (uint8_t vector : DriverVectors) SetVector(vector, nullptr);
    OutPort(0x21, BiosMask);
    InstallUart(1, &line_);
    int16_t port = 1, status = 0;
    ComSetBuffers(port, status);
    FuzzExpect(status == 0, "buffers refused");
    Open(1, 2400, 0, 1, 8);
    FuzzExpect(open_, "first open refused");
  }

  ~LineRun() {
    int16_t port = 1, status = 0;
    ComClose(port, status);
    RemoveUart(1);
    for (uint8_t vector : DriverVectors) SetVector(vector, nullptr);
    OutPort(0x21, BiosMask);
    ComDriverReset();
  }

  void Step(Script& script) {
    switch (script.Byte() % 12) {
      case 0: Type(script.Bytes(1 + script.Byte() % 64)); break;
      case 1: Type(Burst(script)); break;
      case 2: SetCarrier(script.Byte() & 1); break;
      case 3: SetInputs(script.Byte() & 0xF0); break;
      case 4: Hold(true); break;
      case 5: Hold(false); break;
      case 6: Write(script.Bytes(1 + script.Byte() % 64)); break;
      case 7: Write(Burst(script)); break;
      case 8: Read(1 + script.Byte() * 32); break;
      case 9: RunTimerTick(); break;
      case 10: CheckCounts(); break;
      default: Reopen(script); break;
    }
  }

  // At the end nothing may be left half way: released, ticked, all out and in.
  void Finish() {
    Hold(false);
    for (int i = 0; i < 3; ++i) RunTimerTick();
    CheckCounts();
    Read(RingAreaSize);
    FuzzExpect(unread_.empty(), "bytes left unread");
  }

 private:
  void Deliver(const std::string& bytes) {
    if (!open_) return;  // waiting in the UART: the next open reads them away
    size_t room = ComState().ports[0].receiveSize;
    for (char byte : bytes)
      if (unread_.size() < room) unread_ += byte;
  }

  void Type(const std::string& bytes) {
    if (held_)
      queued_ += bytes;
    else
      Deliver(bytes);
    line_.Type(bytes);
  }

  void SetCarrier(bool present) {
    inputs_ = present ? inputs_ | 0x80 : inputs_ & 0x7F;
    line_.SetCarrier(present);
    CheckModemSnapshot();
  }

  void SetInputs(uint8_t inputs) {
    inputs_ = inputs;
    line_.SetModemInputs(inputs);
    CheckModemSnapshot();
  }

  void Hold(bool hold) {
    line_.HoldInterrupts(hold);
    if (held_ && !hold) {
      std::string queued;
      queued.swap(queued_);
      Deliver(queued);
    }
    held_ = hold;
    CheckModemSnapshot();
  }

  void Write(const std::string& text) {
    int16_t port = 1, status = 99;
    ComWrite(port, text, status);
    if (!open_) {
      FuzzExpect(status == -ComNotOpen, "write to a closed port not refused");
      return;
    }
    FuzzExpect(status == 0 || status == -ComTransmitFull, "write status " + std::to_string(status));
    if (status == 0) unsent_ += text;
    CheckSent();
  }

  void Read(size_t want) {
    int16_t port = 1, count = -1, status = 99;
    std::string buffer(want, '\0');
    ComRead(port, buffer, count, status);
    if (!open_) {
      FuzzExpect(status == -ComNotOpen, "read from a closed port not refused");
      return;
    }
    FuzzExpect(status == 0, "read status " + std::to_string(status));
    size_t expected = std::min(want, unread_.size());
    FuzzExpect(count >= 0 && size_t(count) == expected,
               "read " + std::to_string(count) + " bytes, expected " + std::to_string(expected));
    FuzzExpect(buffer.compare(0, expected, unread_, 0, expected) == 0,
               "read bytes differ from those the caller sent");
    unread_.erase(0, expected);
  }

  // What the line got is the accepted text less what still waits in the ring.
  void CheckSent() {
    std::string sent = line_.TakeSent();
    int16_t port = 1, done = 0, pending = -1, status = 99;
    ComTxStatus(port, done, pending, status);
    FuzzExpect(status == 0, "transmit status refused");
    FuzzExpect(pending >= 0 && size_t(pending) <= unsent_.size(), "more pending than written");
    size_t out = unsent_.size() - size_t(pending);
    FuzzExpect(sent == unsent_.substr(0, out), "the line got other bytes than were written");
    unsent_.erase(0, out);
  }

  void CheckModemSnapshot() {
    if (!open_ || held_) return;
    int16_t port = 1, b[8], status = 99;
    ComModemStatus(port, b[7], b[6], b[5], b[4], b[3], b[2], b[1], b[0], status);
    FuzzExpect(status == 0, "modem status refused");
    uint8_t lines = uint8_t(b[7] << 7 | b[6] << 6 | b[5] << 5 | b[4] << 4);
    FuzzExpect((lines & ~Ring) == (inputs_ & ~Ring), "modem snapshot does not follow the lines");
    // A rising ring indicator raises no interrupt (only its trailing edge does),
    // so the snapshot may miss a ring that is on, never one that has ended.
    FuzzExpect(!(lines & Ring) || (inputs_ & Ring), "modem snapshot keeps an ended ring");
  }

  void CheckCounts() {
    if (!open_) return;
    int16_t port = 1, count = -1, status = 99;
    ComRxCount(port, count, status);
    FuzzExpect(status == 0 && count >= 0 && size_t(count) == unread_.size(),
               "receive count " + std::to_string(count) + ", expected " +
                   std::to_string(unread_.size()));
    CheckSent();
    CheckModemSnapshot();
  }

  void Open(int16_t port, int16_t speed, int16_t parity, int16_t stopBits, int16_t dataBits) {
    int16_t status = 99;
    ComOpen(port, speed, parity, stopBits, dataBits, status);
    open_ = port == 1 && status == 0;
    if (open_) unread_.clear();  // the open reads away what waited in the UART
  }

  // A close (whatever still waits to go out is dropped), perhaps new buffers,
  // and an open with settings from the script that the driver may refuse.
  void Reopen(Script& script) {
    if (open_) CheckSent();
    int16_t port = 1, status = 99;
    ComClose(port, status);
    FuzzExpect(status == 0, "close refused");
    open_ = false;
    unsent_.clear();
    unread_.clear();
    uint8_t how = script.Byte();
    if (how & 0x80) {
      ComSetBuffers(port, status);
      FuzzExpect(status == 0, "buffers refused on a closed port");
    }
    int16_t openPort = (how & 0x40) ? 2 : 1;  // COM2 has no UART: refused
    Open(openPort, SpeedCodes[script.Byte() % (sizeof SpeedCodes / sizeof SpeedCodes[0])],
         how % 6, 1 + ((how >> 3) & 1), 5 + ((how >> 4) & 3));
  }

  SimulatedLine line_;
  uint8_t inputs_ = CarrierLines;
  bool open_ = false, held_ = false;
  std::string queued_;  // typed while held, not yet at the UART
  std::string unread_;  // in the receive ring, not yet read
  std::string unsent_;  // accepted by ComWrite, not yet taken from the line
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  LineRun run;
  for (int steps = 0; script.More() && steps < 2000; ++steps) run.Step(script);
  run.Finish();
  return 0;
}
