// The I/O thread of a host line and the UART's calls into it. See host_line.h
// for who owns what and the lock order, line_engine.h for the policy.
#include "door/line/host_line.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "door/line/host_line_modem.h"
#include "door/machine/interrupts.h"
#include "door/machine/machine_wake.h"
#include "door/machine/signal_free_thread.h"

namespace {

using Clock = LineEngine::Clock;

// Only TIOCMIWAIT reports modem-line changes, and it blocks where the line's
// event cannot reach; so a serial device's lines are read this often instead.
constexpr auto kModemPoll = std::chrono::milliseconds(100);
// How long closing the line may spend getting accepted bytes out to a peer
// that is slow or has stopped reading.
constexpr auto kFlushOnStop = std::chrono::milliseconds(500);
// How long the release at exit waits for the I/O thread to put the settings back.
constexpr auto kReleaseWait = std::chrono::milliseconds(500);
constexpr size_t kReadChunk = 1024;
// What a line holds beyond the descriptor. A serial device is paced by its bit
// rate, and what it holds is output the caller waits through after a blank
// stopped a listing: a little. A pty or socket takes what it gets at once, and
// a listing should leave in few large writes.
constexpr size_t kDeviceBuffer = 4096;
constexpr size_t kStreamBuffer = 65536;

size_t BufferFor(HostLineKind kind) {
  return kind == HostLineKind::Device ? kDeviceBuffer : kStreamBuffer;
}

std::optional<Clock::duration> ModemPollFor(HostLineKind kind) {
  if (kind != HostLineKind::Device) return std::nullopt;
  return kModemPoll;
}

// Puts back what taking the descriptors changed, the last taken first.
void RestoreSaved(const HostLineEnds& ends) {
  for (int i = ends.savedCount - 1; i >= 0; --i) RestoreDescriptor(ends.saved[i]);
}

// Milliseconds until a deadline, for poll(): -1 for none, at least 1 when one
// is still ahead (so a deadline under a millisecond away is not polled for
// nothing), 0 when it has passed.
int TimeoutMs(const std::optional<Clock::time_point>& deadline, Clock::time_point now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

uint32_t* FutexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }


}  // namespace

void ReleaseHostLineEnds(HostLineEnds& ends) {
  RestoreSaved(ends);
  ends.savedCount = 0;
  if (ends.closeAtEnd && ends.readFd > 2) close(ends.readFd);
  ends.readFd = ends.writeFd = -1;
  ends.closeAtEnd = false;
}

HostLine::HostLine(const HostLineEnds& ends, int wakeFd)
    : ends_(ends),
      wakeFd_(wakeFd),
      filters_(ends.options),
      engine_(BufferFor(ends.kind), ends.inputs, ModemPollFor(ends.kind),
              ends.kind != HostLineKind::Device),
      inputs_(ends.inputs) {
  if (ends.ownsSession) {
    const std::string offer = filters_.Offer();  // the filter then knows what it offered
    if (!ends.offerSent)
      engine_.QueueReplies(reinterpret_cast<const uint8_t*>(offer.data()), offer.size());
  }
}

// The I/O thread puts the settings back, so nothing else is at the descriptor
// then; one that does not come in time (it waits for the interrupt lock that
// an ending task holds) leaves it to this thread.
void HostLine::ReleaseAtExit() {
  TaskHalting();
  LineEngine::Wake wake = LineEngine::Wake::None;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait_for(lock, kFlushOnStop, [&] { return engine_.Down() || engine_.Empty(); });
    if (released_) return;
    if (running_) {
      releaseAsked_ = true;
      wake = AskLineWork();
    }
  }
  Post(wake);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) releasedChanged_.wait_for(lock, kReleaseWait, [&] { return released_; });
    if (released_) return;
    released_ = true;
  }
  RestoreSaved(ends_);
}

// The input side of the filters is the reader's, the output side the UART's:
// both are held, in the lock order of a read that reports to the UART.
void HostLine::SetUtf8(bool on) {
  std::lock_guard<std::mutex> reading(readMutex_);
  InterruptsOff off;
  filters_.SetUtf8(on);
}

// What the letter filter held was the caller's before the switch: it goes to
// the UART as it is, and nothing stays held.
void HostLine::SetBinary(bool on) {
  std::lock_guard<std::mutex> reading(readMutex_);
  std::string released, negotiation;
  {
    InterruptsOff off;
    negotiation = filters_.SetBinary(on, released);
  }
  heldUntil_.reset();
  Deliver(released, negotiation);
  if (negotiation.empty()) return;
  // The task, not the I/O thread, queued the negotiation: the thread is woken
  // to write it.
  LineEngine::Wake wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = AskLineWork();
  }
  Post(wake);
}

void HostLine::DropSequenceTail(const SequenceTail& tail) {
  std::lock_guard<std::mutex> reading(readMutex_);
  filters_.DropSequenceTail(tail);
}

HostLine::~HostLine() {
  LineEngine::Wake wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = engine_.Stop(Clock::now() + kFlushOnStop);
  }
  Post(wake);
  if (thread_.joinable()) thread_.join();
  ReleaseHostLineEnds(ends_);
  close(wakeFd_);
}

void HostLine::Attach(UartLineEvents* uart) {
  uart_.store(uart);
  if (uart && !thread_.joinable()) StartThread();
  LineEngine::Wake wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = engine_.Attached(uart != nullptr);  // reading starts or stops with the UART
  }
  Post(wake);
}

// The thread takes no signals: hang-up and termination belong to the program.
// A fault of its own must still reach the crash handler (a blocked fault signal
// kills the process without it), so the terminal is given back then too.
void HostLine::StartThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  thread_ = StartSignalFreeThread([this] { Run(); });
}

// Called by the UART's transmitter with the interrupt lock held, so sends never
// overlap and bytes keep their order.
bool HostLine::Send(uint8_t byte) {
  uint8_t carried[LineFilters::kMaxOutput];
  const size_t count = filters_.Output(byte, carried);
  LineEngine::Wake wake;
  bool taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = engine_.TimesSends() ? Clock::now() : Clock::time_point{};
    taken = engine_.Send(carried, count, wake, now);
  }
  Post(wake);
  return taken;
}

size_t HostLine::SendRun(const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const size_t part = std::min(count - done, kRunBytes);
    const size_t taken = SendPart(bytes + done, part);
    done += taken;
    if (taken < part) break;
  }
  return done;
}

// The part's bytes through the filters, then one engine call for all of them.
// A part that does not fit goes byte by byte after all, so the bytes that fit
// are taken and the first that does not is refused as a byte alone would be.
size_t HostLine::SendPart(const uint8_t* bytes, size_t count) {
  uint8_t carried[kRunBytes * LineFilters::kMaxOutput];
  size_t ends[kRunBytes];
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    size += filters_.Output(bytes[i], carried + size);
    ends[i] = size;
  }
  LineEngine::Wake wakes[2] = {LineEngine::Wake::None, LineEngine::Wake::None};
  size_t taken = count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = engine_.TimesSends() ? Clock::now() : Clock::time_point{};
    if (!engine_.Send(carried, size, wakes[0], now)) {
      for (taken = 0; taken < count; ++taken) {
        const size_t from = taken == 0 ? 0 : ends[taken - 1];
        LineEngine::Wake wake;
        const bool fits = engine_.Send(carried + from, ends[taken] - from, wake, now);
        if (wake != LineEngine::Wake::None) wakes[1] = wake;
        if (!fits) break;
      }
    }
  }
  Post(wakes[0]);
  if (wakes[1] != wakes[0]) Post(wakes[1]);
  return taken;
}

void HostLine::TaskHalting() { Halt(false); }

bool HostLine::TaskWaits(pollfd& lent) {
  if (!Halt(true)) return false;
  lent = {ends_.readFd, POLLIN, 0};
  return true;
}

// The task's write holds mutex_: the engine's lease cannot go back while the
// task is at the descriptor. The descriptor never blocks.
bool HostLine::Halt(bool lend) {
  LineEngine::Wake wake;
  LineEngine::Outcome outcome;
  bool lent;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const LineEngine::Halt halt = engine_.TaskHalting(lend);
    wake = halt.wake;
    if (halt.write) {
      iovec spans[2];
      const int count = engine_.Peek(spans);
      const ssize_t wrote = WriteSpans(spans, count);
      const int error = errno;
      outcome = engine_.Wrote(wrote, error, Clock::now());
      Settle(outcome);
    }
    lent = halt.lent && engine_.Lent();
  }
  Post(wake);
  Post(outcome.wake);
  Report(outcome);
  return lent;
}

void HostLine::TaskWoke(short revents) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.TaskResumed();
  }
  if (revents) ReadInput(revents, true);
}

void HostLine::Ticked() {
  LineEngine::Wake wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = engine_.Tick();
  }
  Post(wake);
}

void HostLine::Post(LineEngine::Wake wake) {
  if (wake == LineEngine::Wake::Event) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
  } else if (wake == LineEngine::Wake::Signal) {
    signal_.fetch_add(1);
    syscall(SYS_futex, FutexWord(signal_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}

void HostLine::DrainWake() {
  uint64_t count;
  [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
}

LineEngine::Wake HostLine::AskLineWork() {
  lineWork_.store(true, std::memory_order_release);
  return engine_.LineWork();
}

// Left for the I/O thread; before it runs (no UART yet) this thread is the
// descriptor's only user.
void HostLine::Configure(uint16_t divisor, uint8_t lineControl) {
  if (ends_.kind != HostLineKind::Device) return;  // a pty or socket has no speed
  LineEngine::Wake wake = LineEngine::Wake::None;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
      PutLineControl(divisor, lineControl);
      return;
    }
    pendingControl_ = LineControl{divisor, lineControl};
    wake = AskLineWork();
  }
  Post(wake);
}

void HostLine::PutLineControl(uint16_t divisor, uint8_t lineControl) {
  termios settings{};
  if (tcgetattr(ends_.readFd, &settings) != 0) return;
  speed_t speed;
  long bitsPerSecond;
  if (SpeedForDivisor(divisor, speed, bitsPerSecond)) {
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
  }
  ApplyLineControl(lineControl, settings);
  tcsetattr(ends_.readFd, TCSANOW, &settings);
}

void HostLine::SetModemOutputs(uint8_t mcr) {
  if (ends_.kind != HostLineKind::Device) return;
  LineEngine::Wake wake = LineEngine::Wake::None;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
      WriteModemOutputs(ends_.readFd, mcr);
      return;
    }
    pendingModemOutputs_ = mcr;
    wake = AskLineWork();
  }
  Post(wake);
}

void HostLine::ApplyLineWork() {
  if (!lineWork_.exchange(false, std::memory_order_acq_rel)) return;
  std::optional<LineControl> control;
  std::optional<uint8_t> modemOutputs;
  bool release = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    control.swap(pendingControl_);
    modemOutputs.swap(pendingModemOutputs_);
    engine_.LineWorkDone();
    release = releaseAsked_ && !released_;
    releaseAsked_ = false;
  }
  if (control) PutLineControl(control->divisor, control->lineControl);
  if (modemOutputs) WriteModemOutputs(ends_.readFd, *modemOutputs);
  if (!release) return;
  RestoreSaved(ends_);
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  releasedChanged_.notify_all();
}

uint8_t HostLine::ModemInputs() { return inputs_.load(std::memory_order_relaxed); }

// The I/O thread: asks the engine what to do, does it, and tells it what came of it.
void HostLine::Run() {
  for (;;) {
    ApplyLineWork();
    LineEngine::Step step;
    iovec spans[2];
    int count = 0;
    uint32_t seen = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      step = engine_.Next(Clock::now());
      if (step.kind == LineEngine::Step::Write) count = engine_.Peek(spans);
      // Read where the engine marked the wait, so a Signal decided after it
      // finds the word changed.
      if (step.kind == LineEngine::Step::AwaitTask || step.kind == LineEngine::Step::Lend)
        seen = signal_.load();
    }
    switch (step.kind) {
      case LineEngine::Step::Stop: {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        return;
      }
      case LineEngine::Step::Write:
        WriteOnce(spans, count);
        break;
      case LineEngine::Step::AwaitTask:
        AwaitTask(seen, step);
        break;
      case LineEngine::Step::Lend:
        // The task's wait began before the descriptor was its own: it is woken
        // to poll it.
        if (step.handOver) RaiseMachineWake();
        AwaitTask(seen, step);
        break;
      case LineEngine::Step::Poll:
        PollOnce(step);
        break;
    }
    if (ends_.kind == HostLineKind::Device) ReadModemLines();
  }
}

// Never blocks, never raises SIGPIPE on a socket whose peer has gone.
ssize_t HostLine::WriteSpans(iovec* spans, int count) {
  if (!ends_.writeIsSocket) return writev(ends_.writeFd, spans, count);
  msghdr message{};
  message.msg_iov = spans;
  message.msg_iovlen = static_cast<size_t>(count);
  return sendmsg(ends_.writeFd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void HostLine::WriteOnce(iovec* spans, int count) {
  const ssize_t wrote = WriteSpans(spans, count);
  const int error = errno;
  LineEngine::Outcome outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome = engine_.Wrote(wrote, error, Clock::now());
    Settle(outcome);
  }
  Post(outcome.wake);
  Report(outcome);
}

void HostLine::AwaitTask(uint32_t seen, const LineEngine::Step& step) {
  timespec timeout{};
  timespec* until = nullptr;
  if (step.deadline) {
    const auto left = std::max(*step.deadline - Clock::now(), Clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
    until = &timeout;
  }
  syscall(SYS_futex, FutexWord(signal_), FUTEX_WAIT_PRIVATE, seen, until, nullptr, 0);
}

// One poll() on the line's event, the input (while a UART listens) and room
// on the descriptor (while bytes wait for it).
void HostLine::PollOnce(const LineEngine::Step& step) {
  const bool read = step.readInput && uart_.load() != nullptr;
  pollfd fds[3];
  int count = 0, readSlot = -1, writeSlot = -1;
  fds[count++] = {wakeFd_, POLLIN, 0};
  if (read) {
    readSlot = count;
    fds[count++] = {ends_.readFd, POLLIN, 0};
  }
  if (step.writable) {
    if (readSlot >= 0 && ends_.writeFd == ends_.readFd) {
      writeSlot = readSlot;
      fds[writeSlot].events |= POLLOUT;
    } else {
      writeSlot = count;
      fds[count++] = {ends_.writeFd, POLLOUT, 0};
    }
  }
  std::optional<Clock::time_point> deadline = step.deadline;
  std::optional<Clock::time_point> heldUntil;
  {
    std::lock_guard<std::mutex> reading(readMutex_);
    heldUntil = heldUntil_;
  }
  if (heldUntil && (!deadline || *heldUntil < *deadline)) deadline = heldUntil;
  if (poll(fds, count, TimeoutMs(deadline, Clock::now())) < 0) {
    if (errno != EINTR) Lose();  // a poll that fails would fail again: the line is lost
    return;
  }
  if (fds[0].revents & POLLIN) DrainWake();
  if (writeSlot >= 0 && (fds[writeSlot].revents & (POLLOUT | POLLERR | POLLHUP))) {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.Writable();
  }
  if (readSlot >= 0 && (fds[readSlot].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
    ReadInput(fds[readSlot].revents, false);
  else if (heldUntil && Clock::now() >= *heldUntil)
    ReleaseHeld();
}

// readMutex_ keeps the reads of the task and of the I/O thread apart, and in
// order, while the lease changes hands.
void HostLine::ReadInput(short revents, bool byTask) {
  uint8_t chunk[kReadChunk];
  std::unique_lock<std::mutex> reading(readMutex_);
  if (byTask) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!engine_.Lent()) return;  // the I/O thread has it back and reads it
  }
  const ssize_t got = read(ends_.readFd, chunk, sizeof chunk);
  if (got > 0) {
    std::string keys, replies;
    filters_.Input(chunk, static_cast<size_t>(got), keys, replies);
    // What is held came last in this read: its time runs from now.
    heldUntil_.reset();
    if (filters_.Holding()) heldUntil_ = Clock::now() + LineFilters::kHoldTime;
    Deliver(keys, replies);
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR) && !(revents & (POLLHUP | POLLERR | POLLNVAL)))
    return;
  reading.unlock();
  // End of file, a hang-up (EIO from a pty whose other side closed) or an error.
  Lose();
}

void HostLine::ReleaseHeld() {
  std::lock_guard<std::mutex> reading(readMutex_);
  heldUntil_.reset();
  std::string keys;
  filters_.ReleaseHeld(keys);
  Deliver(keys, std::string());
}

// The keys are marked awaited before the UART has them: the task may answer
// and halt before this thread looks again, and its halt ends the wait.
void HostLine::Deliver(const std::string& keys, const std::string& replies) {
  LineEngine::Wake wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!replies.empty())
      engine_.QueueReplies(reinterpret_cast<const uint8_t*>(replies.data()), replies.size());
    if (!keys.empty()) engine_.KeysArrived(Clock::now());
    wake = engine_.InputHeld(filters_.Holding());
  }
  Post(wake);
  UartLineEvents* uart = uart_.load();
  for (size_t i = 0; uart && i < keys.size(); ++i)
    uart->LineReceived(static_cast<uint8_t>(keys[i]));
}

void HostLine::ReadModemLines() {
  LineEngine::Outcome outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    if (!engine_.ModemLinesDue(now)) return;
    uint8_t inputs = engine_.Inputs();
    ReadModemInputs(ends_.readFd, inputs);  // a failed read keeps what was known
    outcome = engine_.ModemLines(inputs, now);
    Settle(outcome);
  }
  Report(outcome);
}

void HostLine::Lose() {
  LineEngine::Outcome outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome = engine_.LineLost();
    Settle(outcome);
  }
  Post(outcome.wake);
  Report(outcome);
}

void HostLine::Settle(const LineEngine::Outcome& outcome) {
  if (outcome.inputsChanged) inputs_.store(engine_.Inputs(), std::memory_order_relaxed);
  if (outcome.drained) drained_.notify_all();
}

void HostLine::Report(const LineEngine::Outcome& outcome) {
  UartLineEvents* uart = uart_.load();
  if (!uart) return;
  if (outcome.inputsChanged) uart->LineModemInputs(ModemInputs());
  if (outcome.transmitterReady) uart->LineTransmitterReady();
}
