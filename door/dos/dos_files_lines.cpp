// Reading the first lines of a text file and no more: a drop file may carry
// later lines a door never looks at, and a name that turns out to be a FIFO or a
// device must not hang the program or fill its memory. The open does not block,
// only a regular file is read, the read stops at the last line wanted, and a
// line longer than any drop file's is refused rather than taken in whole.
#include "door/dos/dos_files_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"

namespace {

// Far more than the longest field of any drop or configuration file.
constexpr std::size_t LongestLine = 4096;

// Moves the whole lines of pending (those ended by LF) into lines, CR LF or LF
// taken off, until lines holds maxLines.
void TakeWholeLines(std::string& pending, std::vector<std::string>& lines,
                    std::size_t maxLines) {
  std::size_t start = 0;
  while (lines.size() < maxLines) {
    std::size_t end = pending.find('\n', start);
    if (end == std::string::npos) break;
    std::string line = pending.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  pending.erase(0, start);
}

}  // namespace

bool DosReadFirstLines(const std::string& dosName, std::size_t maxLines,
                       std::vector<std::string>& lines, std::string& error) {
  UniqueFd file(-1);
  struct stat st;
  if (!OpenRegularFile(dosName, O_RDONLY, file, st, error)) return false;
  if (!LockWholeFile(file.fd, F_RDLCK, dosName, error)) return false;
  std::vector<std::string> read;
  std::string pending;
  char buffer[4096];
  while (read.size() < maxLines) {
    ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = FileError(dosName, "cannot read");
      return false;
    }
    if (got == 0) {
      // A last line without its line end still counts.
      if (!pending.empty()) pending += '\n';
      TakeWholeLines(pending, read, maxLines);
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    TakeWholeLines(pending, read, maxLines);
    if (read.size() < maxLines && pending.size() > LongestLine + 1) {
      error = dosName + ": line " + std::to_string(read.size() + 1) + " is longer than " +
              std::to_string(LongestLine) + " bytes";
      return false;
    }
  }
  lines = std::move(read);
  return true;
}
