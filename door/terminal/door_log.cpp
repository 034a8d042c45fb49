// The door log: one whole line per event, appended as the store appends its
// messages, so that the nodes sharing a folder never interleave their lines.
#include "door/terminal/door_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/control_bytes.h"
#include "door/com/com.h"
#include "door/dos/dos_files.h"
#include "door/dos/dos_files_append.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_text.h"

const std::string DoorLogName = "QUINTARO.LOG";

namespace {

// "mm-dd-yyyy" as "yyyy-mm-dd", so that the lines of a log sort by their dates.
std::string SortableDate() {
  const std::string date = ClockDateText();
  return date.substr(6, 4) + "-" + date.substr(0, 5);
}

std::string NodeText() {
  std::string text = NumberText(DoorInfo.NodeNumber);
  const std::size_t first = text.find_first_not_of(' ');
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool CallerLineOpen() {
  if (DoorInfo.BaudRate == 1) return false;
  int16_t port = static_cast<int16_t>(DoorInfo.ComPortNumber), waiting = 0, status = 0;
  ComRxCount(port, waiting, status);
  return status == 0;
}

void Report(const std::string& text) {
  if (!StandardErrorMayBeCallersLine()) ConsoleReportFailure(text);
}

}  // namespace

// A BBS that runs the door on a pty gives it the caller's terminal as all three
// standard descriptors: while that line is open, a copy on a terminal or socket
// could land on the caller's screen in the middle of the door's own output.
bool StandardErrorMayBeCallersLine() {
  if (!CallerLineOpen()) return false;
  struct stat info {};
  if (fstat(STDERR_FILENO, &info) != 0) return false;
  return S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode);
}

// A path, a reason or a command's output in an event may hold any byte: its
// control bytes are shown as text, so an event stays one line and drives no
// terminal that shows the log.
void AppendDoorLog(const std::string& text) {
  const std::string line = SortableDate() + " " + ClockTimeText() + " node " + NodeText() +
                           ": " + VisibleControlBytes(text) + "\r\n";
  std::string error;
  // A log that is another file's second name (a hard link to DOOR.SYS, say)
  // would carry the door's lines into that file.
  if (!DosAppendOwnFile(DoorLogName, line, error))
    Report("Could not write the door log: " + error);
}

void LogDoorEvent(const std::string& text) {
  Report(VisibleControlBytes(text));
  AppendDoorLog(text);
}
