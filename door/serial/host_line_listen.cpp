// The listener: one caller, accepted on the address the setting names.
#include "door/serial/host_line_listen.h"
#include "door/serial/host_line_modem.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr const char* kLoopback = "127.0.0.1";

volatile std::sig_atomic_t waitEnded = 0;
void EndWait(int) { waitEnded = 1; }

// The signals that end the wait, caught only while it lasts. The program holds
// them blocked until its own handlers stand, so the wait lets them in only
// inside ppoll (mask()), where they interrupt it.
class WaitSignals {
 public:
  WaitSignals() {
    struct sigaction action {};
    action.sa_handler = EndWait;
    sigemptyset(&action.sa_mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask_);
    for (int i = 0; i < 3; ++i) {
      sigaction(kSignals[i], &action, &old_[i]);
      sigdelset(&mask_, kSignals[i]);
    }
  }
  ~WaitSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }
  const sigset_t* mask() const { return &mask_; }

 private:
  static constexpr int kSignals[3] = {SIGHUP, SIGINT, SIGTERM};
  struct sigaction old_[3];
  sigset_t mask_;
};

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string Failed(const std::string& what, const std::string& address, int errorNumber) {
  return what + " " + address + ": " + std::strerror(errorNumber);
}

int OpenListening(const std::string& host, const std::string& port, const std::string& address,
                  std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    error = "cannot listen on " + address + ": " + gai_strerror(lookup);
    return -1;
  }
  int fd = -1, lastError = 0;
  for (addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, 1) != 0) {
      lastError = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) error = Failed("cannot listen on", address, lastError);
  return fd;
}

}  // namespace

bool ParseListenAddress(const std::string& address, std::string& host, std::string& port) {
  const size_t colon = address.rfind(':');
  host = colon == std::string::npos ? kLoopback : address.substr(0, colon);
  port = colon == std::string::npos ? address : address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const long number = std::stol(port);
  return number >= 1 && number <= 65535;
}

bool TakeListener(const std::string& line, HostLineEnds& ends, std::string& error) {
  const std::string address = line.substr(std::strlen("listen:"));
  std::string host, port;
  if (!ParseListenAddress(address, host, port)) {
    error = "cannot listen on " + address + ": not HOST:PORT";
    return false;
  }
  Socket listening(OpenListening(host, port, address, error));
  if (listening.fd() < 0) return false;
  WaitSignals signals;
  waitEnded = 0;
  int caller = -1;
  while (caller < 0) {
    pollfd wait = {listening.fd(), POLLIN, 0};
    const int ready = ppoll(&wait, 1, nullptr, signals.mask());
    if (waitEnded) {
      error = "no caller came to " + address + ": the wait was interrupted";
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      error = Failed("cannot wait on", address, errno);
      return false;
    }
    if (ready <= 0) continue;
    caller = accept4(listening.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (caller < 0 && errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
      error = Failed("cannot accept on", address, errno);
      return false;
    }
  }
  const int on = 1;  // a key's echo leaves at once
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ends.kind = HostLineKind::Listener;
  ends.readFd = ends.writeFd = caller;
  ends.closeAtEnd = true;
  ends.inputs = kMsrLineUp;
  SavedTerminal& saved = ends.saved[ends.savedCount];
  if (!TakeOverDescriptor(caller, saved)) {
    error = Failed("cannot use the caller on", address, errno);
    close(caller);
    ends.readFd = ends.writeFd = -1;
    return false;
  }
  ++ends.savedCount;
  return true;
}
