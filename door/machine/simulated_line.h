// A line for tests: the test puts in what the caller types, takes what the door
// sent, raises and drops carrier, and decides when interrupts are delivered.
// Events reach the UART at once on the calling thread unless held; the modem
// inputs are visible to an MSR read at once even while held.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "door/machine/serial_line.h"

class SimulatedLine : public SerialLine {
 public:
  SimulatedLine();
  // caller's side
  void Type(const std::string& bytes);   // bytes arrive at the UART
  std::string TakeSent();                // everything sent since the last take
  void SetCarrier(bool present);
  void SetModemInputs(uint8_t msrHighBits);
  // When held, interrupts are not raised until ReleaseInterrupts.
  void HoldInterrupts(bool hold);
  uint16_t divisor() const;
  uint8_t lineControl() const;
  uint8_t modemOutputs() const;

  void Attach(UartLineEvents* uart) override;
  bool Send(uint8_t byte) override;
  void Configure(uint16_t divisor, uint8_t lineControl) override;
  void SetModemOutputs(uint8_t mcr) override;
  uint8_t ModemInputs() override;
  // It never refuses a byte: as a pty, it takes them at once.
  bool TakesBytesAtOnce() const override { return true; }

 private:
  void Flush();  // hand queued events to the UART unless held
  mutable std::mutex mutex_;
  UartLineEvents* uart_ = nullptr;
  std::deque<uint8_t> incoming_;
  std::string sent_;
  uint8_t inputs_ = 0xB0;  // DCD, DSR, CTS present
  uint16_t divisor_ = 0;
  uint8_t lineControl_ = 0;
  uint8_t mcr_ = 0;
  bool held_ = false;
  bool inputsChanged_ = false;
  bool flushing_ = false;  // one thread hands events over at a time, in order
};
