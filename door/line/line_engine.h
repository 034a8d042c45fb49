// The policy of a host line, as a plain object with no threads, locks or
// descriptors of its own: it holds the bytes the UART handed over until the
// line's I/O side writes them, and decides when they are written, when the
// I/O side is woken and how, when a refused UART is told there is room, what
// the carrier is, and when the I/O side looks again without an event. Its
// owner (HostLine) guards it with one mutex, feeds it events (bytes sent, the
// task halting, keys read, a write's result, a hang-up, the time) and carries
// out what it returns; tests feed it tables of events and a clock of their own.
//
// Gathering: the UART hands bytes over one at a time, and a pty or socket has
// no bit rate to pace them, so bytes gather and leave in one write when the
// task halts to wait (it has nothing more to say for now), when a chunk has
// gathered, or when the oldest has waited a couple of milliseconds (a task
// that computes on without waiting). After keys from the caller, the I/O side
// waits for the task's answer instead of polling, and the task's halt wakes it
// without a write of its own; any other wake is the I/O side's event.
//
// The lease: a line that may be lent (not a serial device, which is paced by
// its bit rate) is lent to the task when the task halts, so that the task's
// wait polls the caller's descriptor beside its own events, reads the keys,
// and writes its answer at its next halt, while the I/O side sleeps: a key
// then wakes one thread. The I/O side steps aside at its next look (at once
// when it sleeps awaiting the task), and tells the task, which owns the
// descriptor from then on until the lease comes back: when output gathers
// past a chunk or the gather time while the task runs, when a write is short,
// when the filters hold input for later, when the line stops, has work of its
// own or is lost, or when the task runs two ticks without halting.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "door/line/host_line_buffer.h"

class LineEngine {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // How the I/O side is to be woken: not at all (it looks again anyway), through
  // the event its poll watches, or through the word its wait for the task sleeps on.
  enum class Wake { None, Event, Signal };

  // What the I/O side does next.
  struct Step {
    enum Kind {
      Write,      // write Peek's spans now
      Poll,       // poll its event, the input (readInput) and room (writable)
      AwaitTask,  // sleep until the task halts (a Signal) or the deadline
      Lend,       // the task has the descriptor: sleep until a Signal gives it back
      Stop,       // the line is closed and nothing more goes out
    } kind = Poll;
    bool readInput = false;
    bool writable = false;
    bool handOver = false;  // Lend: tell the task it may now use the descriptor
    std::optional<Time> deadline;  // none: until an event
  };

  // What a write, a hang-up or modem lines that changed mean for the UART.
  struct Outcome {
    bool transmitterReady = false;  // a refused UART may send again
    bool inputsChanged = false;     // the modem inputs (ModemInputs) changed
    bool drained = false;           // nothing is left to write, or never will be
    Wake wake = Wake::None;         // the lease came back: how the I/O side is woken
  };

  // What the task does at its halt.
  struct Halt {
    Wake wake = Wake::None;
    bool lent = false;   // the descriptor is the task's: its wait polls it
    bool write = false;  // the task writes Peek's spans now, then reports Wrote
  };

  // capacity: bytes held beyond the descriptor; inputs: the modem inputs at open,
  // as MSR bits 4-7; modemPoll: how often the modem lines are read (none: never);
  // lendable: the line may be lent to the task.
  LineEngine(size_t capacity, uint8_t inputs,
             std::optional<Clock::duration> modemPoll = std::nullopt, bool lendable = false);

  // The UART sends count bytes (a byte as the line carries it). False when they
  // do not fit: the UART keeps its byte, and is told when there is room. now is
  // read only while the task holds the lease (TimesSends).
  bool Send(const uint8_t* bytes, size_t count, Wake& wake, Time now = {});
  bool TimesSends() const { return lease_ == Lease::Task; }
  // The task is about to block until an event: what has gathered goes now, and
  // the line is lent to it when it may be.
  // lend false: a halt that is not a wait (the exit's flush) only writes.
  Halt TaskHalting(bool lend = true);
  // The task's wait ended; it runs.
  void TaskResumed() { halted_ = false; runTicks_ = 0; }
  // A timer tick while the task may run: two while it runs give the lease back.
  Wake Tick();
  // The filters hold input for a moment (a cut letter): the I/O side times it.
  Wake InputHeld(bool held);
  // True while the task holds the descriptor.
  bool Lent() const { return lease_ == Lease::Task; }
  // Bytes the line itself answers (telnet negotiation): whole or not at all, out
  // with the next write.
  void QueueReplies(const uint8_t* bytes, size_t count);
  // The line is closing: what is queued gets until deadline to go out.
  Wake Stop(Time deadline);

  // The I/O side: the next thing to do, before it waits.
  Step Next(Time now);
  // What to write (Step::Write): the oldest bytes, at most two spans.
  int Peek(iovec spans[2]) const;
  // A write returned result (bytes, or -1 with error).
  Outcome Wrote(ssize_t result, int error, Time now);
  // The descriptor reported room (after a write that did not take everything).
  void Writable() { blocked_ = false; }
  // A UART came or went: the I/O side starts or stops reading the input, and
  // a line with none is not lent (its keys wait for the UART in the descriptor).
  Wake Attached(bool uart);
  // The line has work of its own for the I/O side (settings to put on the
  // descriptor, or them put back): it is woken to look, and takes the line back.
  Wake LineWork();
  // The I/O side did that work.
  void LineWorkDone() { workAsked_ = false; }
  // Keys from the caller reached the UART: the task's answer is awaited.
  void KeysArrived(Time now);
  // End of file, a hang-up or an error: the line is down for good.
  Outcome LineLost();
  // The modem lines as read now (MSR bits 4-7).
  Outcome ModemLines(uint8_t inputs, Time now);
  // True when the modem lines are due to be read.
  bool ModemLinesDue(Time now) const;

  uint8_t Inputs() const { return inputs_; }
  bool Down() const { return down_; }
  bool Empty() const { return outgoing_.Empty(); }
  size_t Queued() const { return outgoing_.Size(); }

  // Output gathers this long at most before it is written.
  static constexpr auto GatherTime = std::chrono::milliseconds(2);
  // After keys, how long the I/O side waits for the task before it polls the
  // input again (and writes what has gathered) although the task has not halted.
  static constexpr auto AnswerWait = std::chrono::milliseconds(20);

 private:
  enum class Io { Busy, Polling, AwaitingTask, Lent };
  // None: the I/O side owns the descriptor; Wanted: the task halted and the I/O
  // side is to step aside at its next look; Task: the task owns it.
  enum class Lease { None, Wanted, Task };
  Wake WakeIo();
  bool WriteDue(Time now);
  Step Decide(Time now);
  bool Lendable() const;
  // The task gives the descriptor back: the I/O side is woken to take it.
  Wake GiveBack();

  OutgoingBuffer outgoing_;
  const size_t chunk_;  // a quarter of the ring: written without waiting for more
  const std::optional<Clock::duration> modemPoll_;
  uint8_t inputs_;
  bool down_ = false;
  bool refused_ = false;    // owe the UART a transmitterReady
  bool flushNow_ = false;   // write what is queued without gathering more
  bool blocked_ = false;    // the descriptor took nothing: wait for room
  std::optional<Time> gatherStart_;  // when the I/O side first saw the oldest byte
  std::optional<Time> answerSince_;  // keys arrived; the task has not halted since
  std::optional<Time> stopBy_;       // closing: the last moment to write
  std::optional<Time> nextModemRead_;
  Io io_ = Io::Busy;
  // A wake is on its way to the wait the I/O side is in. It looks at the whole
  // engine when that wait ends, so one wake tells it everything; its next
  // wait starts afresh.
  bool wakePosted_ = false;
  const bool lendable_;
  Lease lease_ = Lease::None;
  bool halted_ = false;     // the task is in its wait
  int runTicks_ = 0;        // ticks since the task last halted
  bool inputHeld_ = false;  // the filters hold input that the I/O side times
  bool workAsked_ = false;  // line work waits for the I/O side
  bool attached_ = false;   // a UART hears the keys
};
