// DOS file sharing on Linux: a record lock over the whole file stands for DOS's
// share modes (shared for readers, exclusive for writers). Record locks hold
// across NFS too, where the nodes of one BBS may run on several machines. The
// lock is an open-file-description lock: it conflicts with every other open of
// the file (another node's, and another in this process) and stays until the
// last descriptor of this open goes, so a writer can close a second descriptor
// to hear of a failed write and still take it back under the lock. A locked
// file is tried again as DOS's sharing retry count and delay say.
#include "door/dos/dos_files_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// DOS's own defaults: three retries, one pause loop between them.
int sharingRetries = 3;
int sharingDelay = 1;
constexpr int MillisecondsPerPauseLoop = 50;

}  // namespace

void SetSharingRetry(int retries, int delay) {
  sharingRetries = std::max(retries, 0);
  sharingDelay = std::max(delay, 0);
}

int SharingRetries() { return sharingRetries; }
int SharingDelay() { return sharingDelay; }

std::string FileError(const std::string& name, const std::string& what) {
  return name + ": " + what + ": " + std::strerror(errno);
}

bool LockWholeFile(int fd, short type, const std::string& name, std::string& error) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however long
  whole.l_pid = 0;            // as an open-file-description lock requires
  for (int attempt = 0;; ++attempt) {
    if (fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) {
      error = FileError(name, "cannot lock");
      return false;
    }
    if (attempt >= sharingRetries) break;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(sharingDelay * MillisecondsPerPauseLoop));
  }
  error = name + " is locked by another node";
  return false;
}
