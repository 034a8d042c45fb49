// The simulated line: a queue of what the caller types and a record of what the
// door sent. Events are handed to the UART outside the line's mutex, so the
// UART may call Send from inside them.
#include "door/machine/simulated_line.h"

#include "door/machine/interrupts.h"
#include "door/machine/pc_hardware.h"

SimulatedLine::SimulatedLine() = default;

void SimulatedLine::Type(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  }
  Flush();
}

std::string SimulatedLine::TakeSent() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string sent;
  sent.swap(sent_);
  return sent;
}

void SimulatedLine::SetCarrier(bool present) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_ = present ? (inputs_ | MsrCarrier) : (inputs_ & ~MsrCarrier);
    inputsChanged_ = true;
  }
  NoteDeviceActivity();  // the pins changed, even while the interrupt is held back
  Flush();
}

void SimulatedLine::SetModemInputs(uint8_t msrHighBits) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_ = msrHighBits & 0xF0;
    inputsChanged_ = true;
  }
  NoteDeviceActivity();  // the pins changed, even while the interrupt is held back
  Flush();
}

void SimulatedLine::HoldInterrupts(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = hold;
  }
  if (!hold) Flush();
}

uint16_t SimulatedLine::divisor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return divisor_;
}

uint8_t SimulatedLine::lineControl() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lineControl_;
}

uint8_t SimulatedLine::modemOutputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mcr_;
}

void SimulatedLine::Attach(UartLineEvents* uart) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uart_ = uart;
  }
  Flush();
}

bool SimulatedLine::Send(uint8_t byte) {
  std::lock_guard<std::mutex> lock(mutex_);
  sent_.push_back(static_cast<char>(byte));
  return true;
}

void SimulatedLine::Configure(uint16_t divisor, uint8_t lineControl) {
  std::lock_guard<std::mutex> lock(mutex_);
  divisor_ = divisor;
  lineControl_ = lineControl;
}

void SimulatedLine::SetModemOutputs(uint8_t mcr) {
  std::lock_guard<std::mutex> lock(mutex_);
  mcr_ = mcr;
}

uint8_t SimulatedLine::ModemInputs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

void SimulatedLine::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (flushing_) return;  // the thread handing over now takes these too
  flushing_ = true;
  while (!held_ && uart_) {
    UartLineEvents* uart = uart_;
    if (inputsChanged_) {
      inputsChanged_ = false;
      uint8_t inputs = inputs_;
      lock.unlock();
      uart->LineModemInputs(inputs);
      lock.lock();
      continue;
    }
    if (incoming_.empty()) break;
    uint8_t byte = incoming_.front();
    incoming_.pop_front();
    lock.unlock();
    uart->LineReceived(byte);
    lock.lock();
  }
  flushing_ = false;
}
