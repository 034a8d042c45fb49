// The I/O thread of a host line and the UART's calls into it. See host_line.h
// for the lock order.
#include "door/serial/host_line.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "door/serial/host_line_modem.h"

namespace {

// Only TIOCMIWAIT reports modem-line changes, and it blocks where the stop
// event cannot reach; so a serial device's lines are read this often instead.
constexpr int kModemPollMs = 100;
// How long closing the line may spend getting accepted bytes out to a peer
// that is slow or has stopped reading.
constexpr auto kFlushOnStop = std::chrono::milliseconds(500);
constexpr size_t kReadChunk = 1024;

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

HostLine::HostLine(const HostLineEnds& ends, int wakeFd)
    : ends_(ends), wakeFd_(wakeFd), inputs_(ends.inputs) {
  std::lock_guard<std::mutex> lock(registryMutex);
  OpenLines().push_back(this);
}

// The I/O thread gets what is queued out (bounded), then the descriptors are
// put back as they were found; the thread and the descriptors stay, since the
// process is about to end.
void HostLine::ReleaseAtExit() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait_for(lock, kFlushOnStop, [&] { return lineDown_ || outgoing_.Empty(); });
    if (released_) return;
    released_ = true;
  }
  RestoreSaved(ends_);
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

// Only queues: the I/O thread writes. It is woken once when the queue stops
// being empty; while it writes, the bytes that follow gather for its next write.
// Bytes still queued when the program ends are flushed by ReleaseHostLinesAtExit.
bool HostLine::Send(uint8_t byte) {
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_) return true;  // no one is there; the byte goes nowhere, as on a dead line
    if (outgoing_.Full()) {
      refused_ = true;  // the I/O thread waits for room and then says so
      return false;
    }
    wasEmpty = outgoing_.Empty();
    outgoing_.Push(byte);
  }
  if (wasEmpty) Wake();  // otherwise the thread already has bytes to write
  return true;
}

// Never blocks, never raises SIGPIPE on a socket whose peer has gone.
ssize_t HostLine::WriteOut(const uint8_t* bytes, size_t size) {
  writeCalls_.fetch_add(1, std::memory_order_relaxed);
  if (ends_.writeIsSocket) return send(ends_.writeFd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  return write(ends_.writeFd, bytes, size);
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

uint8_t HostLine::ModemInputs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

void HostLine::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void HostLine::DrainWake() {
  uint64_t count;
  [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
}

void HostLine::Run() {
  while (WaitOnce()) {
  }
  FlushOnStop();
}

// One poll() on the wake event, the input (while a UART listens) and the
// output (while bytes wait); false when the thread is to end.
bool HostLine::WaitOnce() {
  bool wantWrite, down;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    down = lineDown_;
    wantWrite = !down && !outgoing_.Empty();
  }
  const bool wantRead = !down && uart_.load() != nullptr;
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
  if (poll(fds, count, watchModem ? kModemPollMs : -1) < 0) {
    if (errno == EINTR) return true;
    DropCarrier();  // a poll that fails would fail again: the line is lost
    return false;
  }
  const bool woken = fds[0].revents & POLLIN;
  if (woken) DrainWake();
  if (readSlot >= 0 && (fds[readSlot].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
    ReadArrived(fds[readSlot].revents);
  // A wake is mostly Send's first byte: try the write at once rather than poll
  // for room first (a descriptor without room says EAGAIN, and poll waits then).
  if (woken || (writeSlot >= 0 &&
                (fds[writeSlot].revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL))))
    WritePending(true);
  if (watchModem) PollModemLines();
  return true;
}

void HostLine::ReadArrived(short revents) {
  uint8_t chunk[kReadChunk];
  const ssize_t got = read(ends_.readFd, chunk, sizeof chunk);
  if (got > 0) {
    UartLineEvents* uart = uart_.load();
    for (ssize_t i = 0; uart && i < got; ++i) uart->LineReceived(chunk[i]);
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR) && !(revents & (POLLHUP | POLLERR | POLLNVAL)))
    return;
  // End of file, a hang-up (EIO from a pty whose other side closed) or an error.
  DropCarrier();
}

// Writes what is queued as far as the descriptor takes it; notify says whether
// a refused Send may now be told that there is room.
void HostLine::WritePending(bool notify) {
  uint8_t chunk[OutgoingBuffer::kCapacity];
  size_t size;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lineDown_) return;
    size = outgoing_.Peek(chunk, sizeof chunk);
  }
  if (size == 0) return;
  const ssize_t wrote = WriteOut(chunk, size);
  if (wrote < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    DropCarrier();  // EPIPE, EIO: the peer is gone
    return;
  }
  bool ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outgoing_.Consume(static_cast<size_t>(wrote));
    ready = refused_ && notify;
    if (ready) refused_ = false;
    if (outgoing_.Empty()) drained_.notify_all();
  }
  if (UartLineEvents* uart = ready ? uart_.load() : nullptr) uart->LineTransmitterReady();
}

// What the UART handed over counts as sent: give it a bounded time to go out.
void HostLine::FlushOnStop() {
  const auto deadline = std::chrono::steady_clock::now() + kFlushOnStop;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (lineDown_ || outgoing_.Empty()) return;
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
    if (lineDown_ || now == inputs_) return;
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
    if (lineDown_) return;
    lineDown_ = true;
    outgoing_.Clear();
    drained_.notify_all();
    changed = inputs_ != 0;
    inputs_ = 0;
    ready = refused_;
    refused_ = false;
    if (stopping_) return;  // the UART may be on its way out too
  }
  UartLineEvents* uart = uart_.load();
  if (!uart) return;
  if (changed) uart->LineModemInputs(0);
  if (ready) uart->LineTransmitterReady();
}
