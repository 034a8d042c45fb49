// Reading the head of a file and writing bytes back into it where they stand.
// A drop file is the BBS's: the door reads no more of it than it needs, and a
// name that turns out to be a FIFO or a device is refused before it can block
// the open, feed endless bytes or take the contents somewhere else.
#include "door/dos/dos_files_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"

namespace {

// A regular file only, opened without waiting on it, under the sharing lock.
bool OpenLockedRegularFile(const std::string& dosName, int flags, short lockType,
                           UniqueFd& file, std::string& error) {
  struct stat st;
  return OpenRegularFile(dosName, flags, file, st, error) &&
         LockWholeFile(file.fd, lockType, dosName, error);
}

}  // namespace

bool DosReadFirstBytes(const std::string& dosName, std::size_t maxBytes, std::string& contents,
                       std::string& error) {
  UniqueFd file(-1);
  if (!OpenLockedRegularFile(dosName, O_RDONLY, F_RDLCK, file, error)) return false;
  std::string bytes(maxBytes, '\0');
  std::size_t have = 0;
  while (have < maxBytes) {
    ssize_t got = read(file.fd, bytes.data() + have, maxBytes - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = FileError(dosName, "cannot read");
      return false;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  contents = std::move(bytes);
  return true;
}

bool DosWriteInPlace(const std::string& dosName, const std::string& bytes, std::string& error) {
  UniqueFd file(-1);
  if (!OpenLockedRegularFile(dosName, O_WRONLY, F_WRLCK, file, error)) return false;
  if (!WriteAllTo(file.fd, bytes) || fsync(file.fd) != 0 || !file.Close()) {
    error = FileError(dosName, "cannot write");
    return false;
  }
  return true;
}
