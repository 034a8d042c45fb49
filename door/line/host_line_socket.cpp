// Taking over a socket the line made.
#include "door/line/host_line_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/line/host_line_modem.h"

// Sets fd up as both the reading and the writing end of a line, filling ends first and undoing
// that if TakeOverDescriptor refuses.
bool TakeLineSocket(int fd, HostLineKind kind, HostLineEnds& ends, std::string& error,
                    const std::string& what) {
  const int on = 1;  // a key's echo leaves at once
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ends.kind = kind;
  ends.readFd = ends.writeFd = fd;
  ends.closeAtEnd = true;
  ends.inputs = kMsrLineUp;
  SavedTerminal& saved = ends.saved[ends.savedCount];
  if (!TakeOverDescriptor(fd, saved)) {
    // The reason is taken before close, which may itself change errno.
    error = "cannot use " + what + ": " + std::strerror(errno);
    close(fd);
    // The kernel may reuse the closed number, so ends must stop naming it.
    ends.readFd = ends.writeFd = -1;
    ends.closeAtEnd = false;
    return false;
  }
  // Counted only on success; after a refusal the next take-over reuses this slot.
  ++ends.savedCount;
  return true;
}
