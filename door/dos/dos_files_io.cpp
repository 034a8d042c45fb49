// Whole reads and writes over a descriptor, the descriptor that closes itself,
// the commit of a write under its lock, and the one way the door opens a file
// to read it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"

#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_name.h"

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

namespace {

CommitCalls commitCalls;

}  // namespace

void SetCommitCalls(const CommitCalls& calls) { commitCalls = calls; }

bool CommitWrites(int fd) {
  int (*sync)(int) = commitCalls.sync ? commitCalls.sync : fsync;
  int (*closeCall)(int) = commitCalls.close ? commitCalls.close : close;
  if (sync(fd) != 0) return false;
  const int second = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (second < 0) return false;
  // close reports an error even though the descriptor is gone (NFS does).
  return closeCall(second) == 0;
}

bool OpenRegularFile(const std::string& dosName, int flags, UniqueFd& file, struct stat& st,
                     std::string& error) {
  return OpenRegularPath(dosName, ResolveDosName(dosName), flags, "cannot open", file, st, error);
}

bool OpenRegularPath(const std::string& dosName, const std::string& path, int flags,
                     const char* failure, UniqueFd& file, struct stat& st, std::string& error) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for its other end.
  file.fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (!file.Valid()) {
    error = FileError(dosName, failure);
    return false;
  }
  if (fstat(file.fd, &st) != 0) {
    error = FileError(dosName, "cannot examine");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = dosName + ": not a regular file";
    return false;
  }
  int status = fcntl(file.fd, F_GETFL);
  if (status < 0 || fcntl(file.fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = FileError(dosName, failure);
    return false;
  }
  return true;
}
