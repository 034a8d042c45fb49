// A UART's line on a host descriptor: a serial device with modem lines, a tty
// without them (a pty), standard input and output, or an inherited descriptor.
// One I/O thread per line reads and writes the descriptor: it waits in poll()
// on the descriptor and on the line's own event, hands the caller's bytes to
// the UART and writes out what the UART handed over, except while the engine
// lends the descriptor to the task's wait (not on a serial device): the task
// then reads the keys and writes its answers itself, and the I/O thread sleeps
// until the lease comes back. The
// line's policy (gathering, when to write, whom to wake, room for the UART,
// carrier, the next deadline) is its LineEngine, which the UART's side and the
// I/O thread consult under the line's one mutex.
//
// The descriptor's terminal settings and modem lines are the I/O thread's too:
// Configure and SetModemOutputs leave what the UART asks for under mutex_, and
// the thread puts it on the descriptor before its next step, so the bytes sent
// after a change meet it; the release at exit has the thread put the saved
// settings back, and waits for that.
//
// Lock order: the machine's interrupt lock, then the line's mutex_. Send,
// Configure and SetModemOutputs run with the interrupt lock held; the I/O
// thread, and the task reading a lent descriptor, call UartLineEvents (which
// take the interrupt lock) only with mutex_ released; the task's write at its
// halt holds mutex_ alone. The line must therefore be destroyed without the interrupt lock
// held, and before the UART it is attached to.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "door/line/host_line_termios.h"
#include "door/line/line_engine.h"
#include "door/line/line_filters.h"
#include "door/line/line_setting.h"
#include "door/machine/serial_line.h"

enum class HostLineKind {
  Device,      // a serial device: carrier and the other inputs from its modem lines
  Terminal,    // a tty without modem lines, such as a pty's slave side
  Stdio,       // fd 0 in, fd 1 out
  Descriptor,  // fd:N, a socket or other descriptor read and written on N
  Listener,    // listen:HOST:PORT, the socket of the one caller it accepted
  Connection,  // connect:HOST:PORT, the door's connection to a BBS that listens
};

// The descriptors a line runs on, already non-blocking (and raw when ttys).
struct HostLineEnds {
  HostLineKind kind = HostLineKind::Terminal;
  int readFd = -1;
  int writeFd = -1;
  bool closeAtEnd = false;   // readFd is the line's own
  bool writeIsSocket = false;
  SavedTerminal saved[2];    // restored in reverse order
  int savedCount = 0;
  uint8_t inputs = 0;        // modem inputs at open, as MSR bits 4-7
  LineOptions options;       // telnet, UTF-8
  bool ownsSession = false;  // a socket the door serves itself: it opens the negotiation
  bool offerSent = false;    // that opening already went out (the listener's, before its caller spoke)
};

// Puts back what taking the descriptors changed and closes what is ours.
void ReleaseHostLineEnds(HostLineEnds& ends);

class HostLine : public SerialLine {
 public:
  HostLine(const HostLineEnds& ends, int wakeFd);
  ~HostLine() override;
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  void Attach(UartLineEvents* uart) override;
  bool Send(uint8_t byte) override;
  size_t SendRun(const uint8_t* bytes, size_t count) override;
  void Configure(uint16_t divisor, uint8_t lineControl) override;
  void SetModemOutputs(uint8_t mcr) override;
  uint8_t ModemInputs() override;
  const std::atomic<uint8_t>* ModemInputsWord() const override { return &inputs_; }
  bool TakesBytesAtOnce() const override { return ends_.kind != HostLineKind::Device; }
  // What has gathered goes out now: the task waits, nothing more comes soon.
  void TaskHalting() override;
  // The same from the task's wait, lent the descriptor when the engine says so.
  bool TaskWaits(pollfd& lent) override;
  // Keys the task's poll saw on a lent descriptor are read on the task's thread.
  void TaskWoke(short revents) override;
  void Ticked() override;
  // Gives queued output a bounded moment to leave, then puts back the terminal
  // settings and descriptor flags (the line keeps running).
  void ReleaseAtExit() override;
  // UTF-8 to the caller on or off, as the terminal's answer at open says. Waits
  // for a read in progress; call without the interrupt lock held.
  void SetUtf8(bool on);
  // The rest of the charset answer in progress is not keys (see SequenceTail).
  void DropSequenceTail(const SequenceTail& tail);
  // Bytes carried as they are both ways, or the line's settings again
  // (LineFilters::SetBinary); the telnet negotiation goes out ahead of what
  // is sent after. Call without the interrupt lock held.
  void SetBinary(bool on);

 private:
  void StartThread();
  void Run();
  void WriteOnce(iovec* spans, int count);
  ssize_t WriteSpans(iovec* spans, int count);
  // The task's halt: what it writes and whether it is lent the descriptor.
  bool Halt(bool lend);
  void AwaitTask(uint32_t seen, const LineEngine::Step& step);
  void PollOnce(const LineEngine::Step& step);
  // byTask: the task reads a lent descriptor, and only while it still holds it.
  void ReadInput(short revents, bool byTask);
  // The filters' held bytes, their time run out, go to the UART as they are.
  void ReleaseHeld();
  // With readMutex_ held: keys to the UART, answers to the engine.
  void Deliver(const std::string& keys, const std::string& replies);
  void ReadModemLines();
  // The I/O thread, before each step: what the UART and the exit left for it.
  void ApplyLineWork();
  // Under mutex_: wakes the I/O thread to apply what was left for it.
  LineEngine::Wake AskLineWork();
  void Lose();
  // With mutex_ held: what an outcome changes on the line's side.
  void Settle(const LineEngine::Outcome& outcome);
  // Without mutex_: what an outcome tells the UART.
  void Report(const LineEngine::Outcome& outcome);
  void Post(LineEngine::Wake wake);
  // The most bytes of a run from the UART handed to the engine in one call.
  static constexpr size_t kRunBytes = 256;
  size_t SendPart(const uint8_t* bytes, size_t count);
  void DrainWake();

  HostLineEnds ends_;
  const int wakeFd_;  // the I/O thread's poll watches it: an Event wake
  std::atomic<UartLineEvents*> uart_{nullptr};  // set by Attach, read by the I/O thread
  // Output side used by Send (under the interrupt lock), input side by the I/O
  // thread while it holds readMutex_.
  LineFilters filters_;
  // Held by the I/O thread while it reads and hands the keys over, so SetUtf8
  // changes the filters between reads, and a UART let go of before it hears
  // nothing more.
  std::mutex readMutex_;
  // Under readMutex_: when the bytes the filters hold are given up (the I/O
  // thread times it; a line whose filters hold input is not lent).
  std::optional<LineEngine::Clock::time_point> heldUntil_;
  std::thread thread_;

  std::mutex mutex_;
  LineEngine engine_;                // under mutex_
  std::condition_variable drained_;  // under mutex_: nothing left to write, or the line is down
  bool released_ = false;            // under mutex_: descriptors already put back
  std::condition_variable releasedChanged_;  // under mutex_: released_ became true
  // Under mutex_: what the I/O thread is to put on the descriptor next.
  struct LineControl {
    uint16_t divisor;
    uint8_t lineControl;
  };
  std::optional<LineControl> pendingControl_;
  std::optional<uint8_t> pendingModemOutputs_;
  bool releaseAsked_ = false;
  bool running_ = false;  // under mutex_: the I/O thread runs its loop
  std::atomic<bool> lineWork_{false};  // something above is waiting for the I/O thread
  // A serial device's speed and framing, as the UART's registers give them.
  void PutLineControl(uint16_t divisor, uint8_t lineControl);
  // The engine's modem inputs as last settled, for the UART's MSR reads (several
  // per byte sent) without mutex_.
  std::atomic<uint8_t> inputs_;
  // The word the I/O thread sleeps on while it waits for the task: a Signal wake
  // adds one to it (a futex, so the task's halt wakes it without a write call).
  std::atomic<uint32_t> signal_{0};
};
