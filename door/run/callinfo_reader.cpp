// CALLINFO.BBS as Wildcat writes it: the first 29 lines. Line 2 is a speed code,
// not a speed; later Wildcat versions added codes for faster lines and local calls.
#include "door/run/drop_lines.h"
#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

constexpr std::size_t CallinfoLines = 29;

struct SpeedCode {
  double code;
  int32_t baudRate;
};

// Codes not listed leave BaudRate as it is.
constexpr SpeedCode SpeedCodes[] = {
    {0, 2400},
    {1, 300},
    {2, 1200},
    {3, 9600},
    {4, 19200},
    {5, 1},  // a local call
    {6, 38400},
};

void ApplySpeedCode(double code) {
  for (const SpeedCode& row : SpeedCodes)
    if (row.code == code) DoorInfo.BaudRate = row.baudRate;
}

// Lines 1-8: the caller, the speed code and the minutes left.
void ReadCallinfoCaller(DropLines& file) {
  DoorInfo.UserName = ReadDropItem(file);
  ApplySpeedCode(ReadDropNumber(file));
  DoorInfo.UserCity = ReadDropWholeLine(file);
  DoorInfo.UserSecurity = RoundToInt16(ReadDropNumber(file));
  DoorInfo.MinutesAllowed = ToNumberField(ReadDropNumber(file));
  DoorInfo.GraphicsMode = ReadDropItem(file) == "COLOR" ? 1 : 0;
  DoorInfo.UserPassword = ReadDropItem(file);
  DoorInfo.UserRecordNumber = ToNumberField(ReadDropNumber(file));
}

// Lines 9-26: fields the door carries to the write-back.
void ReadCallinfoAccount(DropLines& file) {
  DoorInfo.UserElapsedMinutes = RoundToInt16(ReadDropNumber(file));
  DoorInfo.TimeOnText = ReadDropItem(file);
  DoorInfo.LogonTime = ReadDropItem(file);
  DoorInfo.UserConferences = ReadDropItem(file);
  DoorInfo.CallinfoNumber1 = RoundToInt16(ReadDropNumber(file));
  DoorInfo.CallinfoNumber2 = ReadDropNumber(file);
  DoorInfo.DownloadLimitK = ReadDropNumber(file);
  DoorInfo.UserTotalDownloadBytes = ReadDropNumber(file);
  DoorInfo.UserHomePhone = ReadDropItem(file);
  DoorInfo.UserLastDateOn = ReadDropItem(file);
  DoorInfo.UserExpertFlag = ReadDropItem(file) == "NOVICE" ? "N" : "Y";
  DoorInfo.UserProtocol = ReadDropItem(file);
  DoorInfo.UserLastDirScan = ReadDropItem(file);
  DoorInfo.UserTimesOn = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserPageLength = RoundToInt16(ReadDropNumber(file));
  DoorInfo.CallinfoNumber3 = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserUploads = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserDownloads = RoundToInt16(ReadDropNumber(file));
}

// Lines 27-29: data bits, local or remote, port.
void ReadCallinfoLine(DropLines& file) {
  DoorInfo.DataBits = ReadDropItem(file) == "7" ? 7 : 8;
  if (ReadDropItem(file) == "LOCAL") DoorInfo.BaudRate = 1;
  std::string port = ReadDropItem(file);
  DoorInfo.ComPortNumber = port.empty() ? 0 : ToNumberField(LeadingNumber(port.substr(port.size() - 1)));
  if (DoorInfo.BaudRate == 1) DoorInfo.ComPortNumber = 0;
}

}  // namespace

void ReadCallinfo() {
  DropLines file = BeginDropLinesRead(CallinfoLines);
  ReadCallinfoCaller(file);
  ReadCallinfoAccount(file);
  ReadCallinfoLine(file);
  CheckDropLinesComplete(file, CallinfoLines);
  StartDropTimes();
  DoorInfo.PageBell = 0;
  DoorInfo.CallerAlarm = 0;
  DoorInfo.NodeNumber = 1;
  FinishDropRead();
}
