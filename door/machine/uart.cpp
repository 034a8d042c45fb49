// The UART's registers, its interrupt identification and its line side (see
// uart.h for the model and the locking rule).
#include "door/machine/uart.h"

#include <cassert>
#include <chrono>

#include "door/machine/interrupts.h"
#include "door/machine/pc_hardware.h"

namespace {

// Register offsets from the base address.
enum Register {
  DataRegister = 0,   // RBR / THR, or divisor low with DLAB
  InterruptEnable = 1,  // or divisor high with DLAB
  InterruptIdent = 2,   // IIR on read, FCR on write
  LineControl = 3,
  ModemControl = 4,
  LineStatus = 5,
  ModemStatus = 6,
  Scratch = 7,
};

constexpr uint8_t ModemControlBits = 0x1F;  // DTR, RTS, OUT1, OUT2, loop

// IER bits
constexpr uint8_t EnableReceived = 0x01;
constexpr uint8_t EnableTransmitterEmpty = 0x02;
constexpr uint8_t EnableLineStatus = 0x04;
constexpr uint8_t EnableModemStatus = 0x08;

// IIR values, highest priority first
constexpr uint8_t IdentLineStatus = 0x06;
constexpr uint8_t IdentReceived = 0x04;
constexpr uint8_t IdentTransmitterEmpty = 0x02;
constexpr uint8_t IdentModemStatus = 0x00;
constexpr uint8_t IdentNone = IirNoInterrupt;

// IIR for each set of enabled pending conditions (IER's bit order): line status
// first, then received data, transmitter empty, modem status.
constexpr uint8_t IdentFor[16] = {
    IdentNone,             IdentReceived, IdentTransmitterEmpty, IdentReceived,
    IdentLineStatus,       IdentLineStatus, IdentLineStatus,     IdentLineStatus,
    IdentModemStatus,      IdentReceived, IdentTransmitterEmpty, IdentReceived,
    IdentLineStatus,       IdentLineStatus, IdentLineStatus,     IdentLineStatus,
};

// MSR: the inputs in bits 4-7 (pc_hardware.h), their change flags in bits 0-3
constexpr uint8_t DeltaCts = 0x01, DeltaDsr = 0x02, RingTrailingEdge = 0x04, DeltaDcd = 0x08;

// How long a line waits for the driver to make room: longer than the two ticks
// after which the watchdog services a port whose interrupt got lost.
constexpr auto RoomWait = std::chrono::milliseconds(500);

}  // namespace

Uart::Uart(SerialLine* line, int irq)
    : line_(line),
      inputsWord_(line ? line->ModemInputsWord() : nullptr),
      irq_(irq),
      atOnce_(line && line->TakesBytesAtOnce()) {
  if (line_) modemInputs_ = LineInputs();
}

// The pins as they are now, from the line's word where it keeps one.
inline uint8_t Uart::LineInputs() {
  return (inputsWord_ ? inputsWord_->load(std::memory_order_relaxed) : line_->ModemInputs()) &
         0xF0;
}

// Register accesses come almost always from the driver's service pass, which
// holds the interrupt lock already.
// What a read or write of the pass does not need is kept out of line, so the
// quick returns cost no frame.
uint8_t Uart::ReadRegister(int offset) {
  if (InterruptsHeldHere()) return ReadHeld(offset);
  return ReadUnheld(offset);
}

void Uart::WriteRegister(int offset, uint8_t value) {
  if (InterruptsHeldHere()) return WriteHeld(offset, value);
  WriteUnheld(offset, value);
}

uint8_t Uart::ReadUnheld(int offset) {
  InterruptsOff off;
  return ReadHeld(offset);
}

void Uart::WriteUnheld(int offset, uint8_t value) {
  InterruptsOff off;
  WriteHeld(offset, value);
}

// The reads of a service pass mostly change nothing (LSR without errors, MSR
// without a pin moved, IIR with nothing to acknowledge) and return at once; an
// acknowledged transmitter-empty condition only settles the interrupt line.
// Anything else goes the general way.
inline uint8_t Uart::ReadHeld(int offset) {
  switch (offset) {
    case LineStatus:
      if (!lineErrors_) return LineStatusBits();
      break;
    case ModemStatus:
      // MSR shows the pins as they are now.
      if (!modemDeltas_ && (!line_ || LineInputs() == modemInputs_)) return modemInputs_;
      return ReadModemStatus();
    case InterruptIdent: {
      const uint8_t ident = Identify();
      if (ident != IdentTransmitterEmpty) return ident;
      return AcknowledgeTransmitterEmpty();
    }
    default:
      break;
  }
  return ReadGeneral(offset);
}

// MSR with a pin moved or a change flag set.
uint8_t Uart::ReadModemStatus() {
  if (line_) {
    const uint8_t inputs = LineInputs();
    if (inputs != modemInputs_) ApplyModemInputs(inputs);
  }
  if (!modemDeltas_) return modemInputs_;
  return ReadGeneral(ModemStatus);
}

// IIR read while it shows THR empty: the condition is acknowledged.
uint8_t Uart::AcknowledgeTransmitterEmpty() {
  thrInterrupt_ = false;
  Reidentify();
  NoteDeviceActivity();
  SettleInterruptLine();
  return IdentTransmitterEmpty;
}

uint8_t Uart::ReadGeneral(int offset) {
  Effects effects;
  uint8_t value = ReadLocked(offset, effects);
  if (!effects.changed) return value;
  NoteInterruptLine(effects);
  Carry(effects);
  return value;
}

// A byte for the line with THR empty, no send under way, no condition waiting
// and the pins as last read: then the general write's outcome is fixed (the
// byte goes to the line, THR is empty again and its interrupt pending), and a
// line that takes bytes at once gets it straight away. A line paced by a bit
// rate, or any other state, takes the general way.
inline void Uart::WriteHeld(int offset, uint8_t value) {
  if (offset == DataRegister && atOnce_ && !(lcr_ & LcrDlab) && !thrFull_ && !sending_ &&
      !interruptLine_ && Identify() == IdentNone && LineInputs() == modemInputs_) {
    thrByte_ = value;
    thrRewritten_ = readyDuringSend_ = false;
    sending_ = true;
    const bool taken = line_->Send(value);
    sending_ = false;
    NoteDeviceActivity();
    if (taken) {
      thrInterrupt_ = true;
      Reidentify();
      SettleInterruptLine();
      return;
    }
    // Refused: held in THR until the line is ready, as the general way leaves it.
    thrFull_ = true;
    if (readyDuringSend_) Transmit();
    return;
  }
  WriteGeneral(offset, value);
}

// Byte by byte, a pass would read IIR (the byte before's THR-empty
// acknowledged), MSR and LSR between the writes, and write on only while IIR
// showed that condition: so a run needs what the short way needs, and the
// THR-empty interrupt enabled. Nothing else can change meanwhile: a line event
// needs the interrupt lock that the pass holds, and pins that move during the
// run show at the pass's next MSR read, as if they had moved after it.
size_t Uart::WriteRun(int offset, const uint8_t* bytes, size_t count) {
  if (offset != DataRegister || count < 2 || !InterruptsHeldHere() || !atOnce_ ||
      (lcr_ & LcrDlab) || !(ier_ & EnableTransmitterEmpty) || thrFull_ || sending_ ||
      interruptLine_ || Identify() != IdentNone || LineInputs() != modemInputs_)
    return 0;
  thrRewritten_ = readyDuringSend_ = false;
  sending_ = true;
  const size_t taken = line_->SendRun(bytes, count);
  sending_ = false;
  NoteDeviceActivity();
  if (taken == count) {
    thrInterrupt_ = true;
    Reidentify();
    SettleInterruptLine();
    return count;
  }
  // The first refused byte is held in THR, the one before's THR-empty
  // acknowledged: as the writes one by one leave it.
  thrByte_ = bytes[taken];
  thrFull_ = true;
  if (readyDuringSend_) Transmit();
  return taken + 1;
}

void Uart::WriteGeneral(int offset, uint8_t value) {
  Effects effects;
  WriteLocked(offset, value, effects);
  NoteInterruptLine(effects);
  effects.changed = true;
  Carry(effects);
}

// The interrupt line follows the conditions at once: raised or withdrawn.
void Uart::SettleInterruptLine() {
  const bool high = Identify() != IdentNone && (mcr_ & McrOut2);
  if (high == interruptLine_) return;
  interruptLine_ = high;
  if (high)
    RequestInterrupt(irq_);
  else
    WithdrawInterrupt(irq_);
}

uint8_t Uart::LineStatusBits() const {
  uint8_t status = lineErrors_;
  if (holdingCount_ > 0) status |= LsrDataReady;
  if (!thrFull_) status |= LsrHoldingEmpty | LsrShifterEmpty;
  return status;
}

// A read that changes the UART (a byte taken, a condition acknowledged or
// cleared) marks effects.changed; reading a quiet UART changes nothing.
uint8_t Uart::ReadLocked(int offset, Effects& effects) {
  bool dlab = lcr_ & LcrDlab;
  switch (offset) {
    case DataRegister: {
      if (dlab) return divisorLow_;
      if (holdingCount_ == 0) return lastReceived_;
      effects.changed = true;
      lastReceived_ = holding_[holdingFirst_];
      holdingFirst_ = (holdingFirst_ + 1) % HoldingBytes;
      --holdingCount_;
      Reidentify();
      NoteRoom();
      return lastReceived_;
    }
    case InterruptEnable:
      return dlab ? divisorHigh_ : ier_;
    case InterruptIdent: {
      uint8_t ident = Identify();
      if (ident == IdentTransmitterEmpty) {
        thrInterrupt_ = false;  // acknowledged
        Reidentify();
        effects.changed = true;
      }
      return ident;
    }
    case LineControl:
      return lcr_;
    case ModemControl:
      return mcr_;
    case LineStatus: {
      const uint8_t status = LineStatusBits();
      if (lineErrors_) effects.changed = true;
      lineErrors_ = 0;
      Reidentify();
      return status;
    }
    case ModemStatus: {
      uint8_t status = modemInputs_ | modemDeltas_;
      if (modemDeltas_) effects.changed = true;
      modemDeltas_ = 0;
      Reidentify();
      return status;
    }
    default:
      return scratch_;
  }
}

void Uart::WriteLocked(int offset, uint8_t value, Effects& effects) {
  bool dlab = lcr_ & LcrDlab;
  switch (offset) {
    case DataRegister:
      if (dlab) {
        divisorLow_ = value;
        NoteConfiguration(effects);
        return;
      }
      // A byte written while THR is still full replaces the one waiting there.
      if (sending_) thrRewritten_ = true;
      effects.transmit = !thrFull_ && !sending_;
      thrByte_ = value;
      thrFull_ = true;
      thrInterrupt_ = false;
      Reidentify();
      return;
    case InterruptEnable:
      if (dlab) {
        divisorHigh_ = value;
        NoteConfiguration(effects);
        return;
      }
      // Enabling the THR-empty interrupt while THR is empty raises it at once.
      if (!(ier_ & EnableTransmitterEmpty) && (value & EnableTransmitterEmpty) && !thrFull_)
        thrInterrupt_ = true;
      ier_ = value & 0x0F;
      Reidentify();
      NoteRoom();  // a line waiting for room waits only while the receiver is serviced
      return;
    case InterruptIdent:
      return;  // FCR: the FIFO stays as it is
    case LineControl:
      lcr_ = value;
      NoteConfiguration(effects);
      return;
    case ModemControl: {
      uint8_t mcr = value & ModemControlBits;
      if (outputsSet_ && mcr == mcr_) return;
      mcr_ = mcr;
      NoteRoom();  // OUT2 gates the receiver's service too
      outputsSet_ = true;
      effects.modemOutputs = true;
      effects.mcr = mcr;
      return;
    }
    case Scratch:
      scratch_ = value;
      return;
    default:
      return;  // LSR and MSR are read-only here
  }
}

// The enabled conditions, each as its IER bit, give the highest-priority one.
inline uint8_t Uart::IdentifyNow() const {
  const unsigned conditions = (lineErrors_ ? EnableLineStatus : 0) |
                              (holdingCount_ > 0 ? EnableReceived : 0) |
                              (thrInterrupt_ ? EnableTransmitterEmpty : 0) |
                              (modemDeltas_ ? EnableModemStatus : 0);
  return IdentFor[conditions & ier_];
}

// A pass reads IIR and settles the interrupt line several times per byte, so
// the identification is kept, worked out again at each change of a condition
// or of IER.
inline void Uart::Reidentify() { ident_ = IdentifyNow(); }

inline uint8_t Uart::Identify() const {
  assert(ident_ == IdentifyNow());
  return ident_;
}

void Uart::ApplyModemInputs(uint8_t msrHighBits) {
  uint8_t now = msrHighBits & 0xF0;
  uint8_t changed = now ^ modemInputs_;
  if (changed & MsrCts) modemDeltas_ |= DeltaCts;
  if (changed & MsrDsr) modemDeltas_ |= DeltaDsr;
  if ((modemInputs_ & MsrRing) && !(now & MsrRing)) modemDeltas_ |= RingTrailingEdge;
  if (changed & MsrCarrier) modemDeltas_ |= DeltaDcd;
  modemInputs_ = now;
  Reidentify();
}

// The line hears of a new speed or framing; DLAB itself is no framing.
void Uart::NoteConfiguration(Effects& effects) {
  uint16_t divisor = divisorLow_ | (divisorHigh_ << 8);
  uint8_t framing = lcr_ & ~LcrDlab;
  if (configured_ && divisor == configuredDivisor_ && framing == configuredLineControl_) return;
  configured_ = true;
  configuredDivisor_ = divisor;
  configuredLineControl_ = framing;
  effects.configure = true;
  effects.divisor = divisor;
  effects.lineControl = framing;
}

void Uart::NoteInterruptLine(Effects& effects) {
  bool high = Identify() != IdentNone && (mcr_ & McrOut2);
  if (high && !interruptLine_) effects.raise = true;
  if (!high && interruptLine_) effects.withdraw = true;
  interruptLine_ = high;
}

void Uart::CarryOut(const Effects& effects) {
  if (effects.changed) NoteDeviceActivity();
  if (line_ && effects.configure) line_->Configure(effects.divisor, effects.lineControl);
  if (line_ && effects.modemOutputs) line_->SetModemOutputs(effects.mcr);
  if (effects.withdraw) WithdrawInterrupt(irq_);
  if (effects.transmit) Transmit();
  if (effects.raise) RequestInterrupt(irq_);
}

// Hands THR to the line until it is empty or the line refuses; only one thread
// sends at a time (the lock holder), so bytes leave in the order written. A
// line that calls back from inside Send finds sending_ set.
void Uart::Transmit() {
  if (sending_ || !thrFull_) return;
  sending_ = true;
  uint8_t byte = thrByte_;
  for (;;) {
    thrRewritten_ = false;
    readyDuringSend_ = false;
    bool taken = line_ ? line_->Send(byte) : true;  // no line: the bits go nowhere
    if (thrRewritten_ || (!taken && readyDuringSend_)) {
      byte = thrByte_;  // a newer byte waits in THR, or the line has room again
      continue;
    }
    if (taken) {
      thrFull_ = false;
      thrInterrupt_ = true;
      Reidentify();
    }
    break;  // refused: held in THR until LineTransmitterReady
  }
  sending_ = false;
  Effects effects;
  NoteInterruptLine(effects);
  if (effects.withdraw) WithdrawInterrupt(irq_);
  if (effects.raise) RequestInterrupt(irq_);
}

bool Uart::ReceiverServiced() const { return (ier_ & EnableReceived) && (mcr_ & McrOut2); }

// Under the interrupt lock. A waiting line is told only when there is one.
void Uart::NoteRoom() {
  roomChanges_.fetch_add(1, std::memory_order_relaxed);
  if (roomWaiters_.load() == 0) return;
  std::lock_guard<std::mutex> lock(roomMutex_);
  room_.notify_all();
}

// With the interrupt lock held on entry and on return; it is let go while the
// line waits. False when the deadline passed without a change.
bool Uart::WaitForRoom(std::chrono::steady_clock::time_point deadline) {
  const uint32_t seen = roomChanges_.load(std::memory_order_relaxed);
  roomWaiters_.fetch_add(1);
  EnableInterrupts();
  bool changed;
  {
    std::unique_lock<std::mutex> lock(roomMutex_);
    changed = room_.wait_until(lock, deadline, [&] {
      return roomChanges_.load(std::memory_order_relaxed) != seen;
    });
  }
  DisableInterrupts();
  roomWaiters_.fetch_sub(1);
  return changed;
}

void Uart::LineReceived(uint8_t byte) {
  // A thread that holds the interrupt lock already never waits: nobody else
  // could make room meanwhile.
  const bool mayWait = !InterruptsHeldHere();
  const auto deadline = std::chrono::steady_clock::now() + RoomWait;
  InterruptsOff off;
  while (holdingCount_ == HoldingBytes && ReceiverServiced() && mayWait)
    if (!WaitForRoom(deadline)) break;
  Effects effects;
  if (holdingCount_ == HoldingBytes) {
    lineErrors_ |= LsrOverrun;  // the new byte is lost
  } else {
    holding_[(holdingFirst_ + holdingCount_) % HoldingBytes] = byte;
    ++holdingCount_;
  }
  Reidentify();
  NoteInterruptLine(effects);
  effects.changed = true;
  Carry(effects);
}

void Uart::LineTransmitterReady() {
  NoteDeviceActivity();
  InterruptsOff off;
  if (sending_) {
    readyDuringSend_ = true;
    return;
  }
  Transmit();
}

void Uart::LineModemInputs(uint8_t msrHighBits) {
  InterruptsOff off;
  Effects effects;
  ApplyModemInputs(msrHighBits);
  NoteInterruptLine(effects);
  effects.changed = true;
  Carry(effects);
}
