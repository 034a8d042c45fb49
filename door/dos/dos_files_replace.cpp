// Replacing a file whole, so that a crash or a full disk leaves the old file or
// the new one, never half of one: the new contents go to a temporary file in the
// same directory (same file system, so the rename is atomic), are synced, and
// the temporary file is renamed over the old one. The old file stays locked while
// this goes on, keeps its permission bits, and must itself be writable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "door/dos/dos_files.h"
#include "door/dos/dos_files_io.h"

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

// A hidden name of our own beside the target; O_EXCL makes it ours alone.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  std::string dir = DirectoryOf(path);
  std::string prefix = (dir == "/" ? "" : dir) + "/." + FileNameOf(path) + ".new";
  for (int tries = 0; tries < 100; ++tries) {
    temporary = prefix + std::to_string(getpid()) + "." + std::to_string(counter++);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectory(const std::string& dir) {
  UniqueFd directory(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Valid()) fsync(directory.fd);  // best effort: the rename is done
}

bool WriteTemporary(const std::string& dosName, const std::string& temporary, int fd,
                    const struct stat* old, const std::string& contents,
                    std::string& error) {
  UniqueFd file(fd);
  if (old && fchmod(file.fd, old->st_mode & 07777) != 0) {
    error = FileError(dosName, "cannot keep the permissions");
    return false;
  }
  if (!WriteAllTo(file.fd, contents) || fsync(file.fd) != 0 || !file.Close()) {
    error = FileError(dosName, "cannot write " + FileNameOf(temporary));
    return false;
  }
  return true;
}

// A drop file is often a link into the BBS's node directory: the new copy must
// replace the file the link names, not the link, or the BBS never sees it.
std::string FollowLink(const std::string& path) {
  char* target = realpath(path.c_str(), nullptr);
  if (!target) return path;  // nothing there yet (or a dangling link): as spelled
  std::string resolved = target;
  free(target);
  return resolved;
}

}  // namespace

bool DosReplaceFile(const std::string& dosName, const std::string& contents,
                    std::string& error) {
  std::string path = FollowLink(ResolveDosName(dosName));
  struct stat old;
  bool hadOld = stat(path.c_str(), &old) == 0;
  UniqueFd oldFile(-1);
  if (hadOld) {
    oldFile.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (!oldFile.Valid()) {
      error = FileError(dosName, "cannot write");
      return false;
    }
    if (!LockWholeFile(oldFile.fd, F_WRLCK, dosName, error)) return false;
  }
  std::string temporary;
  int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) {
    error = FileError(dosName, "cannot create a new copy");
    return false;
  }
  if (!WriteTemporary(dosName, temporary, fd, hadOld ? &old : nullptr, contents, error)) {
    unlink(temporary.c_str());
    return false;
  }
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
