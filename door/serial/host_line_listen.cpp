// The listener: one caller, accepted on the address the setting names.
#include "door/serial/host_line_listen.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/serial/host_line_socket.h"
#include "door/serial/line_address.h"
#include "door/serial/line_notice.h"
#include "door/serial/line_socket.h"
#include "door/serial/line_wait_signals.h"

namespace {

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

bool TakeListener(const std::string& line, HostLineEnds& ends, std::string& error) {
  const std::string address = line.substr(std::strlen("listen:"));
  std::string host, port;
  if (!ParseLineAddress(address, host, port)) {
    error = "cannot listen on " + address + ": not HOST:PORT";
    return false;
  }
  LineSocket listening(OpenListening(host, port, address, error));
  if (listening.fd() < 0) return false;
  ShowLineNotice("Waiting for a caller on " + LineAddressText(host, port));
  LineWaitSignals signals;
  int caller = -1;
  while (caller < 0) {
    pollfd wait = {listening.fd(), POLLIN, 0};
    const int ready = ppoll(&wait, 1, nullptr, signals.mask());
    if (LineWaitSignals::Ended()) {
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
  return TakeLineSocket(caller, HostLineKind::Listener, ends, error, "the caller on " + address);
}
