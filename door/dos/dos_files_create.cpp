// Opening a file to write it, creating it when it is missing. The name is the
// store's or a sysop's, but what stands under it is anyone's: a link may point
// at nothing, at itself or at a device, and another node may create or remove
// the file between two calls. So every open is bounded, a link is followed
// only to a regular file, and a link to nothing is never created through.
#include "door/dos/dos_files_create.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_name.h"

namespace {

// A name that another writer creates and removes in turn settles within a few
// tries; one that does not is reported rather than waited on.
constexpr int OpenAttempts = 5;

bool Refuse(const std::string& dosName, const std::string& why, std::string& error) {
  error = dosName + ": " + why;
  return false;
}

// The open succeeded: the file must be a regular one, then reads and writes block
// again as usual.
bool TakeOpened(const std::string& dosName, int fd, UniqueFd& file, std::string& error) {
  file.fd = fd;
  struct stat st;
  if (fstat(file.fd, &st) != 0) {
    error = FileError(dosName, "cannot examine");
    return false;
  }
  if (!S_ISREG(st.st_mode)) return Refuse(dosName, "not a regular file", error);
  int status = fcntl(file.fd, F_GETFL);
  if (status < 0 || fcntl(file.fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = FileError(dosName, "cannot open");
    return false;
  }
  return true;
}

}  // namespace

bool OpenOrCreateRegularFile(const std::string& dosName, int flags, UniqueFd& file,
                             bool& created, std::string& error) {
  // O_NONBLOCK: a FIFO under the name fails or returns at once instead of
  // waiting for a reader; O_NOCTTY: a terminal never becomes ours.
  const int common = flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
    const std::string path = ResolveDosName(dosName);
    struct stat target;
    // A device is refused before it is opened: opening some acts on them.
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
      return Refuse(dosName, "not a regular file", error);
    // O_EXCL never follows a link, so a link to nothing creates nothing.
    int fd = open(path.c_str(), common | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      created = true;
      return TakeOpened(dosName, fd, file, error);
    }
    if (errno != EEXIST) {
      error = FileError(dosName, "cannot open");
      return false;
    }
    fd = open(path.c_str(), common);
    if (fd >= 0) {
      created = false;
      return TakeOpened(dosName, fd, file, error);
    }
    if (errno == ELOOP) return Refuse(dosName, "a loop of links", error);
    if (errno != ENOENT) {
      error = FileError(dosName, "cannot open");
      return false;
    }
    // There was an entry for the exclusive create and none for the open: a link
    // whose file is missing, or an entry removed in between (then try again).
    struct stat entry;
    if (lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
        stat(path.c_str(), &target) != 0 && errno == ENOENT)
      return Refuse(dosName, "a link to a file that does not exist", error);
  }
  return Refuse(dosName, "the name keeps changing; try again later", error);
}
