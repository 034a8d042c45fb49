// The common steps of the drop-file readers.
#include "door/run/drop_reader_frame.h"

#include <algorithm>
#include <cmath>

#include "door/dos/clock.h"
#include "door/dos/control_bytes.h"
#include "door/dos/dos_files.h"
#include "door/dos/dos_files_lines.h"
#include "door/dos/dos_files_regular.h"
#include "door/line/serial_platform.h"
#include "door/run/door_start.h"
#include "door/run/drop_kind.h"
#include "door/run/file_exists.h"
#include "door/run/local_message.h"
#include "door/run/record_fields.h"
#include "door/terminal/door_info.h"
#include "door/terminal/remote.h"
#include "door/terminal/time_left.h"

namespace {

// An allowance of a day or more cannot be a minute of the day.
constexpr float LongAllowanceMinutes = 1440;
// Cap on the minutes a drop file may grant (about two years): keeps every later
// minute computation within a whole number's range.
constexpr float LargestAllowance = 1000000;
// A socket has no bit rate to give; the driver and the status row still want one.
constexpr int32_t SocketLineSpeed = 115200;

// A line the door makes itself (the listener's caller, the connection to a BBS
// that listens) carries a caller whatever the drop file says: trying the door
// needs no drop file of its own, the one shipped with the store describes the
// local run, and a line that could not be made must end the start, not leave a
// local run that nobody asked for.
void ServeCallerOfOwnLine() {
  if (DoorInfo.BaudRate != 1) return;
  for (int port = 1; port <= 2; ++port) {
    if (!SerialPortBringsCaller(port)) continue;
    DoorInfo.ComPortNumber = port;
    DoorInfo.BaudRate = SocketLineSpeed;
    return;
  }
}

void ComputeTimeUpMinute() {
  // A negative allowance would wrap round to nearly a whole day; it means no time.
  DoorInfo.MinutesAllowed = std::clamp(DoorInfo.MinutesAllowed, 0.0f, LargestAllowance);
  float now = std::floor(ClockSeconds() / 60);
  DoorInfo.TimeUpMinute = now + DoorInfo.MinutesAllowed;
  if (DoorInfo.TimeUpMinute > 1440) DoorInfo.TimeUpMinute -= 1440;
  // The start on the absolute clock also lets an ordinary run see that its
  // limit minute went by unseen (see MinutesLeft).
  DoorInfo.TimeStartAbsolute = ClockAbsoluteSeconds();
  if (DoorInfo.MinutesAllowed >= LongAllowanceMinutes) DoorInfo.TimeLongAllowance = 1;
}

void BeginDropRead() {
  DoorInfo.DataBits = 8;
  DoorInfo.SysopName = DoorInfo.SysopFirstName + " " + DoorInfo.SysopLastName;
  const std::string& path = DoorInfo.DropFilePath;
  if (FileExists(path) == 0) StartFailure({{12, "Could not find ( " + path + " )!"}});
}

[[noreturn]] void DropFileUnread(const std::string& error) {
  StartFailure({{12, "Drop file ( " + DoorInfo.DropFilePath + " ) could not be read: " + error}});
}

}  // namespace

DropLines BeginDropLinesRead(std::size_t lines) {
  BeginDropRead();
  DropLines file;
  std::string error;
  if (!DosReadFirstLines(DoorInfo.DropFilePath, lines, file.lines, error)) DropFileUnread(error);
  // Every field of a text kind comes from these lines: a caller's name that
  // holds an escape sequence or a NUL reaches MESSAGE.TXT, the tag file and
  // both screens with blanks in their place, each field as long as it was.
  for (std::string& line : file.lines) BlankControlBytes(line);
  return file;
}

std::string BeginDropRecordRead() {
  BeginDropRead();
  std::string record, error;
  if (!DosReadFirstBytes(DoorInfo.DropFilePath, PcbRecordSize, record, error))
    DropFileUnread(error);
  return record;
}

// A file of some other kind under a name that says none is read as PCBOARD.SYS
// and found damaged: the sysop is told why it was read so, and what to change.
void DropFileDamaged(const std::string& detail) {
  std::vector<LocalMessageLine> lines = {
      {12, "Drop file ( " + DoorInfo.DropFilePath + " ) is damaged: " + detail}};
  if (DoorInfo.DropFileKind == "PCB14" && !DropFileNameNamesKind(DoorInfo.DropFilePath))
    for (const std::string& hint : UnknownDropNameLines()) lines.push_back({14, hint});
  StartFailure(lines);
}

void CheckDropLinesComplete(const DropLines& file, std::size_t linesNeeded) {
  if (!file.ranOut) return;
  DropFileDamaged("it has " + std::to_string(file.lines.size()) + " lines, " +
                  std::to_string(linesNeeded) + " are needed");
}

void CheckDropRecordComplete(const std::string& contents) {
  if (contents.size() >= PcbRecordSize) return;
  DropFileDamaged("it has " + std::to_string(contents.size()) + " bytes, " +
                  std::to_string(PcbRecordSize) + " are needed");
}

void StartDropTimes() {
  ServeCallerOfOwnLine();
  ComputeTimeUpMinute();
  RefreshTimeLeft();
  DoorInfo.TimeIn = ClockTimeText().substr(0, 5);
}

void FinishDropRead() {
  DoorInfo.RemoteOnly = 0;
  DoorInfo.LastColor = 7;
}
