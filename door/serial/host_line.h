// A UART's line on a host descriptor: a serial device with modem lines, a tty
// without them (a pty), standard input and output, or an inherited descriptor.
// One I/O thread per line waits in poll() on the descriptor and on the line's
// own eventfd, hands arriving bytes to the UART and writes out what Send queued.
// Send only queues: the UART hands bytes over one at a time, and a write() per
// byte (or a thread hand-off per byte) would cap the line far below what the
// descriptor takes (a pty has no bit rate). Queued bytes gather and leave in one
// write when the task halts to wait for something (FlushHostLines, from the
// machine's halt: the halting task writes them itself), when a chunk has
// gathered, or when the oldest has waited a couple of milliseconds; so a burst
// leaves in chunks, the echo of a key leaves at once (the task halts right
// after it, and its first byte wakes no other thread), and output of a task
// that computes without waiting is not held up.
//
// Lock order: the machine's interrupt lock, then the line's mutex_; the line
// registry before mutex_. Send, Configure and SetModemOutputs run with the
// interrupt lock held; Send takes no lock at all (the outgoing ring has one
// producer at a time: whoever holds the interrupt lock). The I/O thread, and a
// halting task, call UartLineEvents (which takes the interrupt lock) only with
// mutex_ released, and a halting task holds no interrupt lock. The line must
// therefore be destroyed without the interrupt lock held, and before the UART
// it is attached to.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "door/serial/host_line_buffer.h"
#include "door/serial/line_filters.h"
#include "door/serial/line_setting.h"
#include "door/serial/host_line_termios.h"
#include "door/serial/serial_line.h"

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
};

// Puts back what taking the descriptors changed and closes what is ours.
void ReleaseHostLineEnds(HostLineEnds& ends);

// For the program's end, which runs no destructors: gives every open line a
// bounded moment to get its queued output out, then puts back the terminal
// settings and descriptor flags the lines changed (stdio's above all). The
// lines keep running; call without the interrupt lock held.
void ReleaseHostLinesAtExit();

// The task is about to halt until an event: every open line writes what it has
// gathered now. Call without the interrupt lock held.
void FlushHostLines();

// The halting task watches every open line's input itself (the machine's input
// hooks): a caller's byte then reaches the UART on the task's own thread, with
// no hand-off from the I/O thread. While the task watches, the I/O thread
// leaves the input alone; it reads it while the task is busy (a blank that
// stops a listing, a hang-up during output). Call without the interrupt lock.
int WatchHostLineInput(pollfd* fds, int max);
void HostLineInputWatched(const pollfd* fds, int count);
// At a tick: a line whose input the task stopped watching gives it back to its
// I/O thread, if no output did so first (the machine's tick hook).
void GiveBackHostLineInputs();

class HostLine : public SerialLine {
 public:
  HostLine(const HostLineEnds& ends, int wakeFd);
  ~HostLine() override;
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  void Attach(UartLineEvents* uart) override;
  bool Send(uint8_t byte) override;
  void Configure(uint16_t divisor, uint8_t lineControl) override;
  void SetModemOutputs(uint8_t mcr) override;
  uint8_t ModemInputs() override;
  bool TakesBytesAtOnce() const override { return ends_.kind != HostLineKind::Device; }

  void ReleaseAtExit();
  // UTF-8 to the caller on or off, as the terminal's answer at open says. Waits
  // for a read in progress; call without the interrupt lock held.
  void SetUtf8(bool on);
  // The task's side of watching the input: the descriptor to poll (false when
  // there is nothing to watch), then what the poll said about it.
  bool WatchInput(pollfd& fd);
  void InputWatched(const pollfd* fds, int count);
  // What has gathered goes out now (the task waits; nothing more comes soon).
  void FlushGathered();
  // The I/O thread reads the input again if the task stopped watching it.
  void GiveBackInput();
  // write() calls made on the descriptor so far, to check the chunking.
  uint64_t WriteCalls() const { return writeCalls_.load(); }
  // Wake-ups written to the I/O thread's event so far, to check who is woken.
  uint64_t WakeCalls() const { return wakeCalls_.load(); }

 private:
  ssize_t WriteOut(iovec* spans, int count);
  void StartThread();
  void Run();
  bool WaitOnce();
  void ReadArrived(short revents);
  bool InputIsOurs();
  void QueueReplies(const std::string& replies);
  bool TakeOwedInput();
  // true when bytes are left queued (not due, or not all taken)
  bool WritePending(bool notify);
  bool WriteDue(std::chrono::steady_clock::time_point now);
  int GatherMillisecondsLeft(std::chrono::steady_clock::time_point now) const;
  void FlushOnStop();
  void PollModemLines();
  void DropCarrier();
  void Wake();
  void DrainWake();

  HostLineEnds ends_;
  int wakeFd_;
  // Set from the Wake that made wakeFd_ readable until the I/O thread has read
  // it: a Wake meanwhile has nothing to add (the thread looks at everything
  // after the read), so a key's echo costs one eventfd write, not two.
  std::atomic<bool> wakeRaised_{false};
  std::atomic<UartLineEvents*> uart_{nullptr};
  std::atomic<uint64_t> writeCalls_{0};
  std::atomic<uint64_t> wakeCalls_{0};
  // One reader at a time (the I/O thread or the task), so bytes reach the UART
  // in the order they came.
  std::mutex readMutex_;
  // The task polls the input; the I/O thread leaves it out of its poll then and
  // marks that it did, so the task wakes it when it stops watching. Both are
  // stored and read in sequential order (see InputIsOurs).
  std::atomic<bool> taskWatching_{false};
  std::atomic<bool> ioLeftInput_{false};
  std::thread thread_;

  std::mutex mutex_;
  // Pushed by Send (interrupt lock held), consumed by the writer of the moment
  // (writing_, under mutex_).
  OutgoingBuffer outgoing_;
  const size_t gatherChunk_;  // a quarter of the ring: written without waiting for more
  LineFilters filters_;       // output side under the interrupt lock, input side under readMutex_
  // Send said no; owe LineTransmitterReady. Stored and read in sequential order
  // against the ring's counts.
  std::atomic<bool> refused_{false};
  // The I/O thread found nothing to write and sleeps: the next Send wakes it.
  std::atomic<bool> ioIdle_{false};
  // Keys came in: the first byte sent after them to an empty line (their echo)
  // wakes no one; the task's next halt writes it.
  std::atomic<bool> answerDue_{false};
  // The task stopped watching the input while the I/O thread had left it out.
  std::atomic<bool> giveBackOwed_{false};
  bool flushNow_ = false;     // write what is queued without gathering more
  bool writing_ = false;      // a thread is in write() with bytes it peeked
  bool gathering_ = false;    // firstQueued_ holds when a writer first saw the oldest byte
  std::chrono::steady_clock::time_point firstQueued_{};
  std::atomic<bool> lineDown_{false};  // carrier gone for good; written under mutex_
  bool stopping_ = false;
  // Written under mutex_; read without it, since the UART asks at every MSR
  // read (several times per byte sent).
  std::atomic<uint8_t> inputs_{0};
  bool released_ = false;          // descriptors already put back
  std::condition_variable drained_;  // outgoing_ emptied or the line went down
};
