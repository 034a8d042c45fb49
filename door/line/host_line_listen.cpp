// The listener: one caller, accepted on the address the setting names. Every
// connection is offered the telnet session at once (unless "raw") and waits
// beside the others; the first to send a byte is the caller. A connection that
// closes first (a port scan) or stays silent (a half-dead peer, a scanner that
// waits for a banner) is dropped, and the listener goes on waiting.
#include "door/line/host_line_listen.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "door/line/host_line_socket.h"
#include "door/line/line_address.h"
#include "door/line/line_notice.h"
#include "door/line/line_socket.h"
#include "door/line/line_wait_signals.h"
#include "door/line/telnet_filter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A telnet client answers the offer within a round trip; a terminal program
// without telnet sends when its user presses a key. Real time, as any network
// wait: the door's clock (fast in tests) is the session's, which has not begun.
constexpr auto kFirstByteWait = std::chrono::seconds(10);
constexpr const char* kFirstByteWaitText = "10 seconds";
// Connections waiting for their first byte at once; a further one pushes out the
// oldest, since a real caller answers long before a flood's worth arrives.
constexpr size_t kMostWaiting = 8;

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
    // Non-blocking: a connection reset between the poll and the accept must not
    // hold the accept.
    fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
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

// A connection accepted and not yet a caller.
struct Candidate {
  int fd;
  Clock::time_point until;  // dropped when it has sent nothing by then
  std::string from;         // the peer's address, for the sysop
};

// The connections waiting for their first byte; closes what it still holds.
class Candidates {
 public:
  Candidates() = default;
  ~Candidates() {
    for (const Candidate& waiting : list_) close(waiting.fd);
  }
  Candidates(const Candidates&) = delete;
  Candidates& operator=(const Candidates&) = delete;

  std::vector<Candidate>& list() { return list_; }
  // Closes the one at index, telling the sysop why.
  void Drop(size_t index, const std::string& why) {
    ShowLineNotice("A connection from " + list_[index].from + " " + why + ": still waiting");
    close(list_[index].fd);
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // The one at index leaves the list, open.
  int Take(size_t index) {
    const int fd = list_[index].fd;
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    return fd;
  }

 private:
  std::vector<Candidate> list_;
};

std::string PeerText(const sockaddr_storage& peer, socklen_t size) {
  char host[NI_MAXHOST], port[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), size, host, sizeof host, port,
                  sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "an unknown address";
  return LineAddressText(host, port);
}

enum class FirstByte { Came, Gone, NotYet };

// Looks at what a connection sent without taking it: the line reads it as the
// caller's first bytes.
FirstByte LookForFirstByte(int fd) {
  char byte;
  const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got > 0) return FirstByte::Came;
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return FirstByte::NotYet;
  return FirstByte::Gone;  // closed, or reset
}

timespec Bound(Clock::duration left) {
  left = std::max(left, Clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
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
  // The listener's caller speaks telnet unless the setting says "raw"; the offer
  // goes out as each connection comes, so a telnet client's answer is its first byte.
  if (!ends.options.noTelnet) ends.options.telnet = true;
  const std::string offer = ends.options.telnet ? TelnetInput().Offer() : std::string();
  ShowLineNotice("Waiting for a caller on " + LineAddressText(host, port));
  LineWaitSignals signals;
  Candidates candidates;
  std::vector<Candidate>& waiting = candidates.list();
  int caller = -1;
  while (caller < 0) {
    std::vector<pollfd> watched = {{listening.fd(), POLLIN, 0}};
    for (const Candidate& one : waiting) watched.push_back({one.fd, POLLIN, 0});
    timespec bound{};
    if (!waiting.empty()) {
      const auto first = std::min_element(waiting.begin(), waiting.end(), [](auto& a, auto& b) {
        return a.until < b.until;
      });
      bound = Bound(first->until - Clock::now());
    }
    const int ready = ppoll(watched.data(), watched.size(), waiting.empty() ? nullptr : &bound,
                            signals.mask());
    if (LineWaitSignals::Ended()) {
      error = "no caller came to " + address + ": the wait was interrupted";
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      error = Failed("cannot wait on", address, errno);
      return false;
    }
    const auto now = Clock::now();
    // From the back, so a drop leaves the indexes still to look at in place.
    for (size_t i = waiting.size(); i-- > 0 && caller < 0;) {
      const FirstByte first = LookForFirstByte(waiting[i].fd);
      if (first == FirstByte::Came)
        caller = candidates.Take(i);
      else if (first == FirstByte::Gone)
        candidates.Drop(i, "closed before sending anything");
      else if (now >= waiting[i].until)
        candidates.Drop(i, std::string("sent nothing within ") + kFirstByteWaitText);
    }
    if (caller >= 0 || ready <= 0 || !(watched[0].revents & POLLIN)) continue;
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    const int fd = accept4(listening.fd(), reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK)
        continue;
      error = Failed("cannot accept on", address, errno);
      return false;
    }
    if (waiting.size() >= kMostWaiting) candidates.Drop(0, "sent nothing before others came");
    waiting.push_back({fd, now + kFirstByteWait, PeerText(peer, peerSize)});
    if (!offer.empty() && send(fd, offer.data(), offer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
                              static_cast<ssize_t>(offer.size()))
      candidates.Drop(waiting.size() - 1, "closed before sending anything");
  }
  ends.offerSent = ends.options.telnet;
  return TakeLineSocket(caller, HostLineKind::Listener, ends, error, "the caller on " + address);
}
