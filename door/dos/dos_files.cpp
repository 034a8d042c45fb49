// Whole-file operations through DOS names, each under the sharing lock: a read
// under a shared lock sees no half-written append, and an append is one write
// under an exclusive lock, so two nodes appending never interleave. A failure
// leaves the file as it was and says which file and why. No open waits on a
// FIFO or device: reads take regular files only, and a write open that would
// wait for a reader fails instead.
#include "door/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_name.h"

bool DosReadFile(const std::string& dosName, std::string& contents, std::string& error) {
  UniqueFd file(-1);
  struct stat st;
  if (!OpenRegularFile(dosName, O_RDONLY, file, st, error)) return false;
  if (!LockWholeFile(file.fd, F_RDLCK, dosName, error)) return false;
  std::string bytes;
  if (!ReadAllFrom(file.fd, bytes)) {
    error = FileError(dosName, "cannot read");
    return false;
  }
  contents = std::move(bytes);
  return true;
}

bool DosDeleteFile(const std::string& dosName, std::string& error) {
  std::string path = ResolveDosName(dosName);
  // DOS will not delete a read-only file; the write open both checks that and
  // gives the exclusive lock, so no other node is reading it as it goes.
  UniqueFd file(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.Valid()) {
    error = FileError(dosName, "cannot delete");
    return false;
  }
  if (!LockWholeFile(file.fd, F_WRLCK, dosName, error)) return false;
  if (unlink(path.c_str()) != 0) {
    error = FileError(dosName, "cannot delete");
    return false;
  }
  return true;
}

bool DosRemoveRegularFile(const std::string& dosName, FileRemoval& done, std::string& error) {
  done = FileRemoval::Nothing;
  const std::string path = ResolveDosName(dosName);
  struct stat named;
  if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return true;
  UniqueFd file(-1);
  struct stat locked;
  if (!OpenRegularPath(dosName, path, O_WRONLY, "cannot delete", file, locked, error) ||
      !LockWholeFile(file.fd, F_WRLCK, dosName, error))
    return false;
  // The file may have gone or been replaced while the lock was awaited: only
  // the file this lock holds is removed.
  if (stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
      named.st_dev != locked.st_dev)
    return true;
  if (unlink(path.c_str()) == 0) {
    done = FileRemoval::Removed;
    return true;
  }
  error = FileError(dosName, "cannot delete");
  if (ftruncate(file.fd, 0) != 0 || fsync(file.fd) != 0) return false;
  done = FileRemoval::Emptied;
  return true;
}

bool DosFileLength(const std::string& dosName, long& length, std::string& error) {
  UniqueFd file(-1);
  struct stat st;
  if (!OpenRegularFile(dosName, O_RDONLY, file, st, error)) return false;
  // The shared lock waits out an append in progress, so the length is a whole one.
  if (!LockWholeFile(file.fd, F_RDLCK, dosName, error)) return false;
  if (fstat(file.fd, &st) != 0) {
    error = FileError(dosName, "cannot examine");
    return false;
  }
  length = static_cast<long>(st.st_size);
  return true;
}
