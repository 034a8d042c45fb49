// The I/O thread of a host line and the UART's calls into it. See host_line.h
// for the lock order.
#include "door/serial/host_line.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "door/serial/device_activity.h"
#include "door/serial/host_line_modem.h"
#include "door/serial/machine.h"

namespace {

// Only TIOCMIWAIT reports modem-line changes, and it blocks where the stop
// event cannot reach; so a serial device's lines are read this often instead.
constexpr int kModemPollMs = 100;
// How long closing the line may spend getting accepted bytes out to a peer
// that is slow or has stopped reading.
constexpr auto kFlushOnStop = std::chrono::milliseconds(500);
constexpr size_t kReadChunk = 1024;
// What a line holds beyond the descriptor. A serial device is paced by its bit
// rate, and what it holds is output the caller waits through after a blank
// stopped a listing: a little. A pty or socket takes what it gets at once, and
// a listing should leave in few large writes.
constexpr size_t kDeviceBuffer = 4096;
constexpr size_t kStreamBuffer = 65536;
// Output gathers until a quarter of the buffer is queued or its oldest byte has
// waited this long, unless the task halts first: short enough to be unseen by a
// caller, long enough that a listing leaves in chunks of a write() each.
constexpr auto kGatherTime = std::chrono::milliseconds(2);

size_t BufferFor(HostLineKind kind) {
  return kind == HostLineKind::Device ? kDeviceBuffer : kStreamBuffer;
}

// Puts back what taking the descriptors changed, the last taken first.
void RestoreSaved(const HostLineEnds& ends) {
  for (int i = ends.savedCount - 1; i >= 0; --i) RestoreDescriptor(ends.saved[i]);
}

}  // namespace

void ReleaseHostLineEnds(HostLineEnds& ends) {
  RestoreSaved(ends);
  ends.savedCount = 0;
  if (ends.closeAtEnd && ends.readFd > 2) close(ends.readFd);
  ends.readFd = ends.writeFd = -1;
  ends.closeAtEnd = false;
}

namespace {

// Every line alive, for the release at program end.
std::mutex registryMutex;
std::vector<HostLine*>& OpenLines() {
  static std::vector<HostLine*> lines;
  return lines;
}

}  // namespace

void ReleaseHostLinesAtExit() {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (HostLine* line : OpenLines()) line->ReleaseAtExit();
}

void FlushHostLines() {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (HostLine* line : OpenLines()) line->FlushGathered();
}

int WatchHostLineInput(pollfd* fds, int max) {
  std::lock_guard<std::mutex> lock(registryMutex);
  int count = 0;
  for (HostLine* line : OpenLines())
    if (count < max && line->WatchInput(fds[count])) ++count;
  return count;
}

void GiveBackHostLineInputs() {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (HostLine* line : OpenLines()) line->GiveBackInput();
}

void HostLineInputWatched(const pollfd* fds, int count) {
  std::lock_guard<std::mutex> lock(registryMutex);
  for (HostLine* line : OpenLines()) line->InputWatched(fds, count);
}

HostLine::HostLine(const HostLineEnds& ends, int wakeFd)
    : ends_(ends),
      wakeFd_(wakeFd),
      outgoing_(BufferFor(ends.kind)),
      gatherChunk_(outgoing_.Capacity() / 4),
      filters_(ends.options),
      inputs_(ends.inputs) {
  if (ends.ownsSession) {
    const std::string offer = filters_.Offer();
    outgoing_.Push(reinterpret_cast<const uint8_t*>(offer.data()), offer.size());
  }
  SetMachineHaltHook(FlushHostLines);
  SetMachineTickHook(GiveBackHostLineInputs);
  SetMachineInputHooks(WatchHostLineInput, HostLineInputWatched);
  std::lock_guard<std::mutex> lock(registryMutex);
  OpenLines().push_back(this);
}

// The I/O thread gets what is queued out (bounded), then the descriptors are
// put back as they were found; the thread and the descriptors stay, since the
// process is about to end.
void HostLine::ReleaseAtExit() {
  FlushGathered();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait_for(lock, kFlushOnStop, [&] { return lineDown_.load() || outgoing_.Empty(); });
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

HostLine::~HostLine() {
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    std::erase(OpenLines(), this);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  Wake();
  if (thread_.joinable()) thread_.join();
  ReleaseHostLineEnds(ends_);
  close(wakeFd_);
}

void HostLine::Attach(UartLineEvents* uart) {
  uart_.store(uart);
  if (uart && !thread_.joinable()) StartThread();
  Wake();  // reading starts or stops with the UART
}

// The thread takes no signals: hang-up and termination belong to the program.
// A fault of its own must still reach the crash handler (a blocked fault signal
// kills the process without it), so the terminal is given back then too.
void HostLine::StartThread() {
  sigset_t all, old;
  sigfillset(&all);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Only queues: the I/O thread writes. It is woken when bytes come to a thread
// that found nothing to write and sleeps (so it times the gathering), and when a
// chunk has gathered; not for every byte. Called by the UART's transmitter,
// with the interrupt lock held, so pushes never overlap.
// Bytes still queued when the program ends are flushed by ReleaseHostLinesAtExit.
bool HostLine::Send(uint8_t byte) {
  if (lineDown_.load()) return true;  // no one is there; the byte goes nowhere, as on a dead line
  uint8_t carried[LineFilters::kMaxOutput];
  const size_t count = filters_.Output(byte, carried);
  if (outgoing_.Room() < count) {
    // The writer tells the UART when there is room, if it sees this mark; it
    // is set before the second look, so either the look or the writer sees room.
    refused_.store(true);
    if (outgoing_.Room() < count) return false;
  }
  const size_t before = outgoing_.Size();
  outgoing_.Push(carried, count);
  // The first byte after a key came in (its echo, or the start of the answer
  // to it) wakes no one: the task writes it when it waits next, which for an
  // echo is at once. A byte that follows it wakes the I/O thread as usual, so
  // a longer answer is not held up by a task that computes without waiting.
  if (before == 0 && answerDue_.load() && answerDue_.exchange(false)) return true;
  // Output goes on past the answer's first byte: the task is busy, and a tick
  // it held back may wake now.
  ReleaseTickWakesHere();
  // One wake tells the I/O thread everything: the bytes, the input given back.
  bool wake = before < gatherChunk_ && before + count >= gatherChunk_;
  if (ioIdle_.load() && ioIdle_.exchange(false)) wake = true;
  if (TakeOwedInput()) wake = true;
  if (wake) Wake();
  return true;
}

// True when the I/O thread is to be woken to take its input back.
bool HostLine::TakeOwedInput() {
  if (!giveBackOwed_.load() || !giveBackOwed_.exchange(false)) return false;
  return ioLeftInput_.exchange(false);
}

void HostLine::GiveBackInput() {
  if (TakeOwedInput()) Wake();
}

// The halting task writes itself: the echo of a key leaves without a hand-off
// to the I/O thread. What the descriptor does not take now is the thread's.
void HostLine::FlushGathered() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_.load() || outgoing_.Empty()) return;
    flushNow_ = true;
    if (writing_) return;  // the thread is writing and will see flushNow_
  }
  if (WritePending(true)) Wake();
}

bool HostLine::WatchInput(pollfd& fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_ || stopping_) return false;
  }
  if (!uart_.load()) return false;
  taskWatching_.store(true);
  giveBackOwed_.store(false);
  fd = {ends_.readFd, POLLIN, 0};
  return true;
}

// Every line the task watched hears of it here, woken or not (only the task
// watches, so only it clears the mark).
void HostLine::InputWatched(const pollfd* fds, int count) {
  if (!taskWatching_.load()) return;
  short revents = 0;
  for (int i = 0; i < count; ++i)
    if (fds[i].fd == ends_.readFd) revents = fds[i].revents;
  if (revents) {
    std::lock_guard<std::mutex> lock(readMutex_);
    ReadArrived(revents);
  }
  taskWatching_.store(false);
  // The I/O thread polls without the input: it gets it back once the task is
  // busy with output (the next Send that does not leave at once) or at the
  // next tick, not now, so a key's echo goes out before any wake of another
  // thread. A task that waits again watches the input itself and owes nothing.
  if (ioLeftInput_.load()) giveBackOwed_.store(true);
}

// The I/O thread's question before it polls or reads the input. When the task
// watches, the mark says so before the second look: either the task, stopping,
// sees the mark and wakes the thread, or the thread sees the task stopped.
bool HostLine::InputIsOurs() {
  if (!taskWatching_.load()) return true;
  ioLeftInput_.store(true);
  return !taskWatching_.load();
}

// Under mutex_, with bytes queued. The gathering starts when a writer first
// sees them.
bool HostLine::WriteDue(std::chrono::steady_clock::time_point now) {
  if (!gathering_) {
    gathering_ = true;
    firstQueued_ = now;
  }
  return flushNow_ || stopping_ || outgoing_.Size() >= gatherChunk_ ||
         now - firstQueued_ >= kGatherTime;
}

int HostLine::GatherMillisecondsLeft(std::chrono::steady_clock::time_point now) const {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(firstQueued_ + kGatherTime - now).count();
  return left < 1 ? 1 : static_cast<int>(left);
}

// Never blocks, never raises SIGPIPE on a socket whose peer has gone.
ssize_t HostLine::WriteOut(iovec* spans, int count) {
  writeCalls_.fetch_add(1, std::memory_order_relaxed);
  if (ends_.writeIsSocket) {
    msghdr message{};
    message.msg_iov = spans;
    message.msg_iovlen = static_cast<size_t>(count);
    return sendmsg(ends_.writeFd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  return writev(ends_.writeFd, spans, count);
}

void HostLine::Configure(uint16_t divisor, uint8_t lineControl) {
  if (ends_.kind != HostLineKind::Device) return;  // a pty or socket has no speed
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
  WriteModemOutputs(ends_.readFd, mcr);
}

uint8_t HostLine::ModemInputs() { return inputs_.load(); }

void HostLine::Wake() {
  if (wakeRaised_.exchange(true)) return;
  wakeCalls_.fetch_add(1, std::memory_order_relaxed);
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// The mark goes down after the read: a Wake in between writes nothing, but
// what it reports is looked at after this returns. The other order could
// leave the mark up over an empty event and lose every later Wake.
void HostLine::DrainWake() {
  uint64_t count;
  [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
  wakeRaised_.store(false);
}

void HostLine::Run() {
  while (WaitOnce()) {
  }
  FlushOnStop();
}

// One poll() on the wake event, the input (while a UART listens) and the
// output (while bytes wait); false when the thread is to end.
bool HostLine::WaitOnce() {
  bool wantWrite = false, down;
  int gatherMs = -1;  // until queued bytes are due, when they are not yet
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    down = lineDown_.load();
    // Nothing to write: the mark asks the next Send for a wake. It is set
    // before the second look, so either that look or the Send sees the other.
    if (!down && outgoing_.Empty()) {
      ioIdle_.store(true);
      if (!outgoing_.Empty()) ioIdle_.store(false);
    } else {
      ioIdle_.store(false);
    }
    if (!down && !outgoing_.Empty()) {
      const auto now = std::chrono::steady_clock::now();
      wantWrite = WriteDue(now);
      if (!wantWrite) gatherMs = GatherMillisecondsLeft(now);
    }
  }
  const bool wantRead = !down && uart_.load() != nullptr && InputIsOurs();
  pollfd fds[3];
  int count = 0, readSlot = -1, writeSlot = -1;
  fds[count++] = {wakeFd_, POLLIN, 0};
  if (wantRead) {
    readSlot = count;
    fds[count++] = {ends_.readFd, POLLIN, 0};
  }
  if (wantWrite) {
    if (readSlot >= 0 && ends_.writeFd == ends_.readFd) {
      writeSlot = readSlot;
      fds[writeSlot].events |= POLLOUT;
    } else {
      writeSlot = count;
      fds[count++] = {ends_.writeFd, POLLOUT, 0};
    }
  }
  const bool watchModem = ends_.kind == HostLineKind::Device && !down;
  int timeoutMs = watchModem ? kModemPollMs : -1;
  if (gatherMs >= 0 && (timeoutMs < 0 || gatherMs < timeoutMs)) timeoutMs = gatherMs;
  if (poll(fds, count, timeoutMs) < 0) {
    if (errno == EINTR) return true;
    DropCarrier();  // a poll that fails would fail again: the line is lost
    return false;
  }
  const bool woken = fds[0].revents & POLLIN;
  if (woken) DrainWake();
  if (readSlot >= 0 && (fds[readSlot].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) &&
      InputIsOurs()) {
    std::lock_guard<std::mutex> lock(readMutex_);
    ReadArrived(fds[readSlot].revents);
  }
  // Bytes that have become due are tried at once rather than after a poll for
  // room (a descriptor without room says EAGAIN, and poll waits then).
  WritePending(true);
  if (watchModem) PollModemLines();
  return true;
}

void HostLine::ReadArrived(short revents) {
  uint8_t chunk[kReadChunk];
  const ssize_t got = read(ends_.readFd, chunk, sizeof chunk);
  if (got > 0) {
    std::string keys, replies;
    filters_.Input(chunk, static_cast<size_t>(got), keys, replies);
    if (!replies.empty()) QueueReplies(replies);
    UartLineEvents* uart = uart_.load();
    if (!keys.empty()) answerDue_.store(true);
    for (size_t i = 0; uart && i < keys.size(); ++i)
      uart->LineReceived(static_cast<uint8_t>(keys[i]));
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR) && !(revents & (POLLHUP | POLLERR | POLLNVAL)))
    return;
  // End of file, a hang-up (EIO from a pty whose other side closed) or an error.
  DropCarrier();
}

// The peer's telnet answers go out with the next write, ahead of nothing the
// UART handed over (they join the queue's end). What does not fit a full queue
// is dropped whole, never cut inside a command: a negotiation left unanswered
// only keeps the peer's defaults.
// The reader may be the waiting task, so the I/O thread is woken to write them.
// They are pushed with interrupts disabled, as the UART's bytes are, so the
// two never push at once.
void HostLine::QueueReplies(const std::string& replies) {
  {
    InterruptsOff off;
    if (lineDown_.load() || outgoing_.Room() < replies.size()) return;
    outgoing_.Push(reinterpret_cast<const uint8_t*>(replies.data()), replies.size());
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flushNow_ = true;
  }
  Wake();
}

// Writes what is queued and due as far as the descriptor takes it; notify says
// whether a refused Send may now be told that there is room.
// One thread writes at a time (writing_): the I/O thread, or the task when it
// halts; the other leaves the bytes to it.
bool HostLine::WritePending(bool notify) {
  iovec spans[2];
  int count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writing_ || lineDown_.load() || outgoing_.Empty()) return false;
    if (!WriteDue(std::chrono::steady_clock::now())) return true;
    writing_ = true;
    count = outgoing_.Peek(spans);
  }
  const ssize_t wrote = WriteOut(spans, count);
  const int error = errno;
  bool ready = false, left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writing_ = false;
    if (wrote < 0 || lineDown_.load()) {
      left = !lineDown_.load() && !outgoing_.Empty();
    } else {
      outgoing_.Consume(static_cast<size_t>(wrote));
      left = !outgoing_.Empty();
      if (!left) {
        flushNow_ = false;
        gathering_ = false;
        drained_.notify_all();
      } else if (!flushNow_) {
        firstQueued_ = std::chrono::steady_clock::now();  // what is left gathers anew
      }
    }
  }
  // After the consume, so a Send that marked itself refused before it looked
  // again either saw the room or is told here.
  if (wrote > 0 && notify && refused_.load()) ready = refused_.exchange(false);
  if (wrote < 0 && error != EAGAIN && error != EINTR) {
    DropCarrier();  // EPIPE, EIO: the peer is gone
    return false;
  }
  if (UartLineEvents* uart = ready ? uart_.load() : nullptr) uart->LineTransmitterReady();
  return left;
}

// What the UART handed over counts as sent: give it a bounded time to go out.
void HostLine::FlushOnStop() {
  const auto deadline = std::chrono::steady_clock::now() + kFlushOnStop;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (lineDown_.load() || outgoing_.Empty()) return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd out = {ends_.writeFd, POLLOUT, 0};
    const int ready = poll(&out, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) WritePending(false);
  }
}

void HostLine::PollModemLines() {
  uint8_t now;
  if (!ReadModemInputs(ends_.readFd, now)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_.load() || now == inputs_) return;
    inputs_ = now;
  }
  if (UartLineEvents* uart = uart_.load()) uart->LineModemInputs(now);
}

// The line is gone for good: carrier and every other input drop, queued bytes
// are lost, and a UART waiting for room is released (later bytes go nowhere).
void HostLine::DropCarrier() {
  bool changed, ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_.load()) return;
    lineDown_.store(true);
    // A writer in write() now finds the line down afterwards and leaves the
    // bytes; nobody writes to a line that is down.
    if (!writing_) outgoing_.Clear();
    flushNow_ = false;
    drained_.notify_all();
    changed = inputs_ != 0;
    inputs_ = 0;
    ready = refused_.exchange(false);
    if (stopping_) return;  // the UART may be on its way out too
  }
  UartLineEvents* uart = uart_.load();
  if (!uart) return;
  if (changed) uart->LineModemInputs(0);
  if (ready) uart->LineTransmitterReady();
}
