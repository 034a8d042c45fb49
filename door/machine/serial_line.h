// The line side of a UART: where the bytes the UART sends go and where the bytes
// it receives come from, with the modem lines. One back-end per kind of line: a
// simulated line for tests, a host descriptor (serial device, pty, stdio, socket).
//
// The UART calls the back-end from task level or from a handler (with the
// interrupt lock held); a back-end reports arriving bytes and line changes to
// its UART through the UartLineEvents it was attached to, from any thread.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// What a line tells its UART. Each call may raise the UART's interrupt.
class UartLineEvents {
 public:
  virtual ~UartLineEvents() = default;
  virtual void LineReceived(uint8_t byte) = 0;       // a byte arrived
  virtual void LineTransmitterReady() = 0;           // the line can take more
  // Modem inputs as the UART's MSR bits 4-7 (CTS 10h, DSR 20h, RI 40h, DCD 80h).
  virtual void LineModemInputs(uint8_t msrHighBits) = 0;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  virtual void Attach(UartLineEvents* uart) = 0;
  // The UART's transmitter shifts a byte out. False when the line cannot take it
  // now (the UART keeps the byte and waits for LineTransmitterReady).
  virtual bool Send(uint8_t byte) = 0;
  // A run of bytes shifted out one after the other: how many the line took,
  // in order, up to the first it refuses (which it treats as a refused Send).
  virtual size_t SendRun(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!Send(bytes[i])) return i;
    return count;
  }
  // Speed and framing as programmed: divisor latch and line-control register.
  virtual void Configure(uint16_t divisor, uint8_t lineControl) = 0;
  // Modem outputs as the MCR (DTR 01h, RTS 02h, OUT2 08h).
  virtual void SetModemOutputs(uint8_t mcr) = 0;
  // Modem inputs now, as MSR bits 4-7.
  virtual uint8_t ModemInputs() = 0;
  // The same, as a word the line keeps current, for the UART to read at every
  // MSR read without a call; nullptr when the line keeps none.
  virtual const std::atomic<uint8_t>* ModemInputsWord() const { return nullptr; }
  // True when the line has no bit rate to pace it (a pty, a socket, a pipe):
  // it takes each byte as it comes, unless full, and Send never calls back
  // into the UART. The UART then hands over a byte written to THR directly.
  virtual bool TakesBytesAtOnce() const { return false; }
  // The task is about to block until an event: a line that gathers output
  // writes what it holds now.
  virtual void TaskHalting() {}
  // The same from the task's wait, which may be lent the line's descriptor:
  // true when it is, with the descriptor to poll beside the wait's own events.
  virtual bool TaskWaits(pollfd& lent) {
    (void)lent;
    TaskHalting();
    return false;
  }
  // The task's wait ended; revents: what its poll saw on the descriptor it
  // was lent (0 when none, or nothing).
  virtual void TaskWoke(short revents) { (void)revents; }
  // A timer tick has run (on the tick's thread).
  virtual void Ticked() {}
  // The program ends without destructors: what the line changed on the host
  // (terminal settings) is put back, after a bounded moment for queued output.
  virtual void ReleaseAtExit() {}
};
