// Replacing a file whole, so that a crash or a full disk leaves the old file or
// the new one, never half of one: the new contents go to a new copy in the same
// directory (same file system, so the rename is atomic), given the old file's
// owner, group and permission bits, synced, and renamed over the old one. The
// copy has no name until it is whole, and then one fixed name per file, so a
// kill leaves at most that one behind and the next write-back reuses it.
// A drop file belongs to the BBS: where the door may not create a file beside it
// (a folder it cannot write) or cannot give the new copy the old owner and group,
// the file is rewritten in place instead, its room taken before the first byte
// changes so that a full disk leaves it as it was. The old file stays locked
// while either goes on, and must itself be writable.
#include "door/dos/dos_files_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_name.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The fixed name of a drop file's new copy, hidden beside it: a copy that a
// kill left under it is taken over by the next write-back, so there is never
// more than one.
std::string FixedTemporaryName(const std::string& path) {
  std::string dir = DirectoryOf(path);
  return (dir == "/" ? "" : dir) + "/." + FileNameOf(path) + ".new";
}

// The new copy: an unnamed file in the target's folder (O_TMPFILE) where the
// file system has them, so a kill while it is written leaves nothing behind;
// elsewhere the fixed name. -1 with errno when the folder refuses a new file.
int CreateNewCopy(const std::string& path, bool& unnamed) {
  unnamed = false;
  // It is named later through /proc, which a chroot may lack.
  if (access("/proc/self/fd", X_OK) == 0) {
    int fd = open(DirectoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      unnamed = true;
      return fd;
    }
    if (errno == EACCES || errno == EPERM) return -1;
  }
  std::string fixed = FixedTemporaryName(path);
  unlink(fixed.c_str());
  return open(fixed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Gives an unnamed copy the fixed name, replacing one a kill left there.
bool NameNewCopy(int fd, const std::string& fixed) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 2; ++tries) {
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fixed.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST || unlink(fixed.c_str()) != 0) return false;
  }
  return false;
}

void SyncDirectory(const std::string& dir) {
  UniqueFd directory(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Valid()) fsync(directory.fd);  // best effort: the rename is done
}

enum class Outcome { Done, Failed, InPlace };

// The owner and group first: a change of owner clears the set-id bits, which
// the mode then puts back.
bool KeepOwnerAndMode(int fd, const struct stat& old, Outcome& outcome) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    outcome = Outcome::InPlace;
    return false;
  }
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// The copy is written and synced; an unnamed one is then given the fixed name.
Outcome WriteNewCopy(const std::string& dosName, const std::string& fixed, UniqueFd& file,
                     bool unnamed, const struct stat* old, const std::string& contents,
                     std::string& error) {
  Outcome outcome = Outcome::Failed;
  if (old && !KeepOwnerAndMode(file.fd, *old, outcome)) {
    if (outcome == Outcome::Failed) error = FileError(dosName, "cannot keep the permissions");
    return outcome;
  }
  if (!WriteAllTo(file.fd, contents) || fsync(file.fd) != 0) {
    error = FileError(dosName, "cannot write " + FileNameOf(fixed));
    return Outcome::Failed;
  }
  if (unnamed && !NameNewCopy(file.fd, fixed)) {
    error = FileError(dosName, "cannot name " + FileNameOf(fixed));
    return Outcome::Failed;
  }
  if (!file.Close()) {
    error = FileError(dosName, "cannot write " + FileNameOf(fixed));
    return Outcome::Failed;
  }
  return Outcome::Done;
}

// The contents written over the old file. Its room is taken first, so a full
// disk refuses the change before a byte of the old contents is gone.
bool RewriteInPlace(const std::string& dosName, int fd, const std::string& contents,
                    std::string& error) {
  if (!contents.empty()) {
    int reason = posix_fallocate(fd, 0, static_cast<off_t>(contents.size()));
    // A file system that cannot reserve room is written all the same.
    if (reason == ENOSPC || reason == EFBIG || reason == EDQUOT) {
      errno = reason;
      error = FileError(dosName, "cannot write");
      return false;
    }
  }
  if (lseek(fd, 0, SEEK_SET) != 0 || !WriteAllTo(fd, contents) ||
      ftruncate(fd, static_cast<off_t>(contents.size())) != 0 || fsync(fd) != 0) {
    error = FileError(dosName, "cannot write");
    return false;
  }
  return true;
}

// A drop file is often a link into the BBS's node directory: the new copy must
// replace the file the link names, not the link, or the BBS never sees it. A
// link to nothing or to itself is refused: replacing it would cut the BBS's
// link, and creating through it would write where the link points.
bool FollowLink(const std::string& dosName, const std::string& path, std::string& resolved,
                std::string& error) {
  char* target = realpath(path.c_str(), nullptr);
  if (target) {
    resolved = target;
    free(target);
    return true;
  }
  const int reason = errno;
  struct stat entry;
  if (lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    error = dosName + (reason == ELOOP ? ": a loop of links"
                                       : ": a link to a file that does not exist");
    return false;
  }
  resolved = path;  // nothing there yet: as spelled
  return true;
}

// The old file opened for writing without waiting on it: a FIFO or device
// would block the open or take the contents somewhere else.
bool OpenOldFile(const std::string& dosName, const std::string& path, UniqueFd& file,
                 struct stat& old, std::string& error) {
  return OpenRegularPath(dosName, path, O_WRONLY, "cannot write", file, old, error) &&
         LockWholeFile(file.fd, F_WRLCK, dosName, error);
}

}  // namespace

bool DosReplaceFile(const std::string& dosName, const std::string& contents,
                    std::string& error) {
  std::string path;
  if (!FollowLink(dosName, ResolveDosName(dosName), path, error)) return false;
  struct stat old;
  bool hadOld = stat(path.c_str(), &old) == 0;
  UniqueFd oldFile(-1);
  if (hadOld && !S_ISREG(old.st_mode)) {
    error = dosName + ": not a regular file";
    return false;
  }
  if (hadOld && !OpenOldFile(dosName, path, oldFile, old, error)) return false;
  const std::string temporary = FixedTemporaryName(path);
  bool unnamed = false;
  UniqueFd copy(CreateNewCopy(path, unnamed));
  if (!copy.Valid()) {
    // A folder the door may not write, beside a file it may.
    if (hadOld && (errno == EACCES || errno == EPERM))
      return RewriteInPlace(dosName, oldFile.fd, contents, error);
    error = FileError(dosName, "cannot create a new copy");
    return false;
  }
  const Outcome outcome =
      WriteNewCopy(dosName, temporary, copy, unnamed, hadOld ? &old : nullptr, contents, error);
  // An unnamed copy still open was never named: it goes with its descriptor.
  if (outcome != Outcome::Done && (!unnamed || !copy.Valid())) unlink(temporary.c_str());
  if (outcome == Outcome::InPlace) return RewriteInPlace(dosName, oldFile.fd, contents, error);
  if (outcome == Outcome::Failed) return false;
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = FileError(dosName, "cannot replace");
    int reason = errno;
    unlink(temporary.c_str());
    errno = reason;
    return false;
  }
  SyncDirectory(DirectoryOf(path));
  return true;
}
