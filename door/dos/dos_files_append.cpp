// An append whose bytes depend on what the file holds when the writer has it to
// itself: the length is taken under the exclusive lock, so two nodes that both
// found no file cannot both write a head meant for a new file. The append is
// lock, write, commit (fsync, and a close that reports what a network file
// system could not write), and on any failure the undo, all under the lock:
// the file is cut back to its old length, and a file this append created is
// removed again. Only then does the lock go.
#include "door/dos/dos_files_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_create.h"
#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_name.h"

namespace {

// An erase (or a writer that removed the file it had created) can unlink the file
// while this append waits for its lock; a few fresh opens then reach the new one.
constexpr int OpenAttempts = 5;

// Puts the file back as it was before this append wrote to it, and makes that
// last too. If even this fails there is nothing more to do than the report
// already made.
void UndoAppend(int fd, const std::string& path, const struct stat& before, bool created) {
  if (created && before.st_size == 0) unlink(path.c_str());
  (void)!ftruncate(fd, before.st_size);
  (void)!fsync(fd);
}

bool AppendBuilt(const std::string& dosName,
                 const std::function<std::string(long lengthBefore)>& build, bool ownFileOnly,
                 std::string& error) {
  for (int attempt = 1;; ++attempt) {
    const std::string path = ResolveDosName(dosName);
    bool created = false;
    UniqueFd file(-1);
    if (!OpenOrCreateRegularFile(dosName, O_WRONLY | O_APPEND, file, created, error))
      return false;
    if (!LockWholeFile(file.fd, F_WRLCK, dosName, error)) return false;
    struct stat before;
    if (fstat(file.fd, &before) != 0) {
      error = FileError(dosName, "cannot examine");
      return false;
    }
    if (before.st_nlink == 0) {  // removed while this append waited for it
      if (attempt < OpenAttempts) continue;
      error = dosName + ": the name keeps changing; try again later";
      return false;
    }
    if (ownFileOnly && before.st_nlink > 1) {
      error = dosName + ": not a file of its own (" + std::to_string(before.st_nlink) +
              " names: a hard link to another file); not written";
      return false;
    }
    std::string bytes = build(static_cast<long>(before.st_size));
    if (!WriteAllTo(file.fd, bytes) || !CommitWrites(file.fd)) {
      error = FileError(dosName, "cannot write");
      UndoAppend(file.fd, path, before, created);
      return false;
    }
    // The commit has heard every write's outcome; this close only lets the lock go.
    (void)file.Close();
    return true;
  }
}

}  // namespace

bool DosAppendFileBuilt(const std::string& dosName,
                        const std::function<std::string(long lengthBefore)>& build,
                        std::string& error) {
  return AppendBuilt(dosName, build, false, error);
}

bool DosAppendFile(const std::string& dosName, const std::string& contents,
                   std::string& error) {
  return AppendBuilt(dosName, [&contents](long) { return contents; }, false, error);
}

bool DosAppendOwnFile(const std::string& dosName, const std::string& contents,
                      std::string& error) {
  return AppendBuilt(dosName, [&contents](long) { return contents; }, true, error);
}
