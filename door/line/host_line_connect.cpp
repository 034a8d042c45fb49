// Connecting to the BBS: each address the host name gives is tried in turn,
// each with a bounded wait, so a BBS that is not there ends the start-up with
// its reason instead of holding the door.
#include "door/line/host_line_connect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "door/line/host_line_socket.h"
#include "door/line/line_address.h"
#include "door/line/line_socket.h"
#include "door/line/line_wait_signals.h"

namespace {

// The BBS listens before it starts the door, so on its own machine the answer
// is immediate; a BBS across a network gets this long.
constexpr auto kConnectTime = std::chrono::seconds(10);

struct Failure {
  int errorNumber = 0;
  bool interrupted = false;
};

// One attempt at one address; the connected socket, or -1 with why.
int ConnectOne(const addrinfo& at, const LineWaitSignals& signals, Failure& failure) {
  LineSocket fd(socket(at.ai_family, at.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at.ai_protocol));
  if (fd.fd() < 0) {
    failure.errorNumber = errno;
    return -1;
  }
  if (connect(fd.fd(), at.ai_addr, at.ai_addrlen) == 0) return fd.Release();
  if (errno != EINPROGRESS) {
    failure.errorNumber = errno;
    return -1;
  }
  // Other signals (a window resize) interrupt the wait without ending it.
  const auto deadline = std::chrono::steady_clock::now() + kConnectTime;
  int ready;
  do {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec bound = {static_cast<time_t>(seconds.count()),
                            static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    pollfd wait = {fd.fd(), POLLOUT, 0};
    ready = ppoll(&wait, 1, &bound, signals.mask());
    if (LineWaitSignals::Ended()) {
      failure.interrupted = true;
      return -1;
    }
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    failure.errorNumber = ETIMEDOUT;
    return -1;
  }
  int result = 0;
  socklen_t size = sizeof result;
  if (ready < 0) result = errno;
  else if (getsockopt(fd.fd(), SOL_SOCKET, SO_ERROR, &result, &size) != 0) result = errno;
  if (result != 0) {
    failure.errorNumber = result;
    return -1;
  }
  return fd.Release();
}

}  // namespace

bool TakeConnection(const std::string& line, HostLineEnds& ends, std::string& error) {
  const std::string given = line.substr(std::strlen("connect:"));
  std::string host, port;
  if (!ParseLineAddress(given, host, port)) {
    error = "cannot connect to " + given + ": not HOST:PORT";
    return false;
  }
  const std::string address = LineAddressText(host, port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    error = "cannot connect to " + address + ": " + gai_strerror(lookup);
    return false;
  }
  LineWaitSignals signals;
  Failure failure;
  int fd = -1;
  for (addrinfo* at = found; at && fd < 0 && !failure.interrupted; at = at->ai_next)
    fd = ConnectOne(*at, signals, failure);
  freeaddrinfo(found);
  if (fd < 0) {
    error = "cannot connect to " + address + ": " +
            (failure.interrupted ? "the wait was interrupted" : std::strerror(failure.errorNumber));
    return false;
  }
  return TakeLineSocket(fd, HostLineKind::Connection, ends, error, "the connection to " + address);
}
