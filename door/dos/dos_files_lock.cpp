// DOS file sharing on Linux: a record lock over the whole file stands for DOS's
// share modes (shared for readers, exclusive for writers). Record locks hold
// across NFS too, where the nodes of one BBS may run on several machines. The
// lock is an open-file-description lock: it conflicts with every other open of
// the file (another node's, and another in this process) and stays until the
// last descriptor of this open goes, so a writer can close a second descriptor
// to hear of a failed write and still take it back under the lock. A locked
// file is tried again as DOS's sharing retry count and delay say; the sysop's
// lock wait, read here, is turned into that count where the door starts.
#include "door/dos/dos_files_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// DOS's own defaults: three retries, one pause loop between them.
int sharingRetries = 3;
int sharingDelay = 1;
constexpr int MillisecondsPerPauseLoop = 50;
LockWaitSetting lockWait;

}  // namespace

void SetSharingRetry(int retries, int delay) {
  sharingRetries = std::max(retries, 0);
  sharingDelay = std::max(delay, 0);
}

int SharingRetries() { return sharingRetries; }
int SharingDelay() { return sharingDelay; }

LockWaitSetting ReadLockWaitSetting(const std::string& value, const std::string& source) {
  LockWaitSetting setting;
  long milliseconds = 0;
  bool digits = !value.empty() && value.size() <= 7;
  for (char c : value) {
    if (c < '0' || c > '9') digits = false;
    if (digits) milliseconds = milliseconds * 10 + (c - '0');
  }
  if (!digits || milliseconds > LongestLockWait) {
    setting.error = source + ": it must be milliseconds from 0 to " +
                    std::to_string(LongestLockWait);
    return setting;
  }
  setting.given = true;
  setting.milliseconds = static_cast<int>(milliseconds);
  return setting;
}

void SetLockWaitSetting(const LockWaitSetting& setting) { lockWait = setting; }
const LockWaitSetting& LockWait() { return lockWait; }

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
