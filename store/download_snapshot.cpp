// The download's private copy. The run may end inside the transfer, through the
// door exit and DOS's terminate request, and never come back to the store: a
// hook on DOS's vector 21h, put in with the first copy, removes a copy still
// there when the terminate request passes, as a DOS program cleans up on its
// own end. Between downloads the hook passes every request on untouched.
#include "store/download_snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "door/machine/interrupts.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

std::string folder, file;  // the copy in place, or empty
bool hooked = false;
InterruptVector previousDos = nullptr;

void RemoveCopy() {
  if (!file.empty()) unlink(file.c_str());
  if (!folder.empty()) rmdir(folder.c_str());
  file.clear();
  folder.clear();
}

void SnapshotEndHook(CpuRegisters& regs) {
  InterruptVector next = previousDos;
  if (regs.ah() == DosTerminateWithCode) {
    RemoveCopy();
    DisableInterrupts();
    if (GetVector(DosServiceVector) == SnapshotEndHook) {
      SetVector(DosServiceVector, previousDos);
      hooked = false;
    }
    EnableInterrupts();
  }
  if (next) next(regs);
}

void HookProgramEnd() {
  if (hooked) return;
  DisableInterrupts();
  previousDos = GetVector(DosServiceVector);
  SetVector(DosServiceVector, SnapshotEndHook);
  hooked = true;
  EnableInterrupts();
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool MakeDownloadSnapshot(const std::string& fileName, const std::string& contents,
                          std::string& path, std::string& error) {
  RemoveCopy();
  HookProgramEnd();
  std::error_code ec;
  std::string pattern = std::filesystem::temp_directory_path(ec).string();
  if (ec) pattern = "/tmp";
  pattern += "/quintarl-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {  // mode 0700
    error = SystemError("cannot make a folder for the download copy in " +
                        pattern.substr(0, pattern.rfind('/')));
    return false;
  }
  folder = pattern;
  file = folder + "/" + fileName;
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = SystemError("cannot create " + file);
    file.clear();
    RemoveCopy();
    return false;
  }
  bool written = WriteAll(fd, contents);
  if (!written) error = SystemError("cannot write " + file);
  if (close(fd) != 0 && written) {
    written = false;
    error = SystemError("cannot write " + file);
  }
  if (!written) {
    RemoveCopy();
    return false;
  }
  path = file;
  return true;
}

void RemoveDownloadSnapshot() { RemoveCopy(); }
