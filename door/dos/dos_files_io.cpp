// Whole reads and writes over a descriptor, and the descriptor that closes itself.
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"

UniqueFd::~UniqueFd() {
  if (fd >= 0) close(fd);
}

bool UniqueFd::Close() {
  int descriptor = fd;
  fd = -1;
  return close(descriptor) == 0;
}

bool ReadAllFrom(int fd, std::string& contents) {
  contents.clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    contents.append(buffer, static_cast<size_t>(got));
  }
}

bool WriteAllTo(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}
