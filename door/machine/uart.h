// A 16550-style UART with its FIFO left off (the driver never writes FCR): the
// eight registers at offsets 0-7, the divisor latch behind LCR bit 7, interrupt
// identification in the 8250's priority order (line status, received data,
// transmitter empty, modem status), and an interrupt output = a pending enabled
// condition AND MCR OUT2, whose rising edge requests the port's IRQ at the 8259
// and whose fall before the request was taken withdraws it (the 8259 needs the
// line high until it is acknowledged).
//
// Line side: received bytes wait in a 16-byte holding buffer, a byte written
// to THR goes to the line's Send, and is held in THR (THRE clear) while the
// line refuses it. On a line that takes bytes at once, a THR write to a UART
// with nothing else to settle hands the byte over without the general step
// (the registers read the same afterwards). A host line has no bit rate to pace it, so while the
// receiver is serviced (received-data interrupt enabled, OUT2 on) a line that
// finds the buffer full waits for room, for a while, before the byte is lost
// as an overrun; a thread holding the interrupt lock never waits. MSR is read from the line's modem
// inputs at each read, so a carrier change shows even when no event came.
//
// Threads: the UART's state is guarded by the machine's interrupt lock. A
// register access or a line event from a thread that does not hold it takes it
// for that moment (the driver's service pass already holds it, so a register
// access costs no lock round); a line event therefore waits at most for task
// code with interrupts disabled, which never waits itself. A line waiting for
// room in the holding buffer waits with the lock let go.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "door/machine/io_bus.h"
#include "door/machine/pc_hardware.h"
#include "door/machine/serial_line.h"

class Uart : public PortDevice, public UartLineEvents {
 public:
  static constexpr int HoldingBytes = 16;

  Uart(SerialLine* line, int irq);

  uint8_t ReadRegister(int offset) override;
  void WriteRegister(int offset, uint8_t value) override;
  // THR written count times by a service pass on a line that takes bytes at
  // once, while each write's outcome is fixed: the run goes to the line in one
  // call, and the registers read as after the writes one by one with the
  // pass's reads between them (the last byte's THR-empty pending, or a refused
  // byte held in THR).
  size_t WriteRun(int offset, const uint8_t* bytes, size_t count) override;

  void LineReceived(uint8_t byte) override;
  void LineTransmitterReady() override;
  void LineModemInputs(uint8_t msrHighBits) override;
  // A line event waits for room in the holding buffer now (with the interrupt
  // lock let go).
  bool LineWaitingForRoom() const { return roomWaiters_.load() > 0; }

 private:
  // What a register access or an event leaves to do once the UART's own state
  // is settled: tell the machine and the line, send, raise or withdraw.
  struct Effects {
    bool transmit = false;
    bool configure = false;
    uint16_t divisor = 0;
    uint8_t lineControl = 0;
    bool modemOutputs = false;
    uint8_t mcr = 0;
    bool raise = false;
    bool withdraw = false;
    bool changed = false;  // something the driver can see changed: the machine hears of it
  };

  uint8_t ReadHeld(int offset);
  void WriteHeld(int offset, uint8_t value);
  [[gnu::noinline]] uint8_t ReadUnheld(int offset);
  [[gnu::noinline]] void WriteUnheld(int offset, uint8_t value);
  [[gnu::noinline]] uint8_t ReadModemStatus();
  [[gnu::noinline]] uint8_t AcknowledgeTransmitterEmpty();
  [[gnu::noinline]] uint8_t ReadGeneral(int offset);
  [[gnu::noinline]] void WriteGeneral(int offset, uint8_t value);
  void SettleInterruptLine();
  uint8_t ReadLocked(int offset, Effects& effects);
  uint8_t LineStatusBits() const;
  void WriteLocked(int offset, uint8_t value, Effects& effects);
  uint8_t Identify() const;
  uint8_t IdentifyNow() const;
  void Reidentify();
  uint8_t LineInputs();
  bool ReceiverServiced() const;
  void ApplyModemInputs(uint8_t msrHighBits);
  void NoteConfiguration(Effects& effects);
  void NoteInterruptLine(Effects& effects);
  // Most reads in a service pass change nothing: they return here at once.
  void Carry(const Effects& effects) {
    if (effects.changed | effects.configure | effects.modemOutputs | effects.withdraw |
        effects.transmit | effects.raise)
      CarryOut(effects);
  }
  void CarryOut(const Effects& effects);
  void Transmit();

  void NoteRoom();
  bool WaitForRoom(std::chrono::steady_clock::time_point deadline);

  SerialLine* const line_;
  const std::atomic<uint8_t>* const inputsWord_;  // the line's modem inputs, or nullptr
  const int irq_;
  const bool atOnce_;  // the line takes bytes as fast as they come (no bit rate)
  // A line waiting for room: the holding buffer was read from, or IER or MCR
  // written. roomChanges_ counts those; the waiter sleeps on room_ under
  // roomMutex_ with the interrupt lock let go.
  std::mutex roomMutex_;
  std::condition_variable room_;
  std::atomic<uint32_t> roomChanges_{0};
  std::atomic<int> roomWaiters_{0};

  // receive side
  uint8_t holding_[HoldingBytes] = {};
  int holdingFirst_ = 0, holdingCount_ = 0;
  uint8_t lastReceived_ = 0;
  uint8_t lineErrors_ = 0;  // LSR bits 1-4, cleared when LSR is read

  // transmit side: THR holds a byte until the line takes it
  bool thrFull_ = false;
  uint8_t thrByte_ = 0;
  bool sending_ = false;         // a Send is in progress (mutex let go)
  bool thrRewritten_ = false;    // THR written again during that Send
  bool readyDuringSend_ = false; // the line said ready during that Send
  bool thrInterrupt_ = false;    // THR-empty condition not yet acknowledged

  uint8_t ier_ = 0, lcr_ = 0x03, mcr_ = 0, scratch_ = 0;
  uint8_t divisorLow_ = 12, divisorHigh_ = 0;  // 9600 bit/s, as a BIOS leaves it
  uint8_t modemInputs_ = 0, modemDeltas_ = 0;
  bool interruptLine_ = false;
  uint8_t ident_ = IirNoInterrupt;  // IIR as the conditions and IER give it now

  // what the line was last told; nothing before the first change
  bool configured_ = false;
  uint16_t configuredDivisor_ = 0;
  uint8_t configuredLineControl_ = 0;
  bool outputsSet_ = false;
};
