// DOOR.SYS: the first 30 lines, one value per line; later lines (newer BBSs
// write 52) are not read. Line 1 names the port with or without its colon.
#include "door/run/drop_lines.h"
#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

constexpr std::size_t DoorSysLines = 30;

// Lines 1-5: port, speed, data bits, node, locked-speed flag.
void ReadDoorSysLine(DropLines& file) {
  std::string port = ReadDropItem(file);
  DoorInfo.ComPortNumber = port.size() > 3 ? ToNumberField(LeadingNumber(port.substr(3, 1))) : 0;
  if (port.substr(0, 4) == "COM0") {
    DoorInfo.BaudRate = 1;
    DoorInfo.ComPortNumber = 0;
  }
  int32_t speed = RoundToInt32(ReadDropNumber(file));
  if (DoorInfo.BaudRate != 1) DoorInfo.BaudRate = speed;
  DoorInfo.DataBits = ToNumberField(ReadDropNumber(file));
  DoorInfo.NodeNumber = ToNumberField(ReadDropNumber(file));
  if (ReadDropItem(file) == "Y" && DoorInfo.BaudRate != 1) DoorInfo.BaudRate = 19200;
}

// Page bell and caller alarm: today's BBSs write "Y" or "N" where older ones
// wrote -1 or 0. The letters are the same on and off (and go back as letters).
float ReadDoorSysFlag(DropLines& file) {
  std::string item = ReadDropItem(file);
  item.erase(item.find_last_not_of(' ') + 1);
  if (item == "Y" || item == "y") return -1;
  if (item == "N" || item == "n") return 0;
  return ToNumberField(LeadingNumber(item));
}

// Lines 6-9: the BBS's toggles; a "Y" or "N" on lines 6 and 7 reads as 0.
void ReadDoorSysToggles(DropLines& file) {
  DoorInfo.ScreenDisplayFlag = ToNumberField(ReadDropNumber(file));
  DoorInfo.PrinterToggle = ToNumberField(ReadDropNumber(file));
  DoorInfo.PageBell = ReadDoorSysFlag(file);
  DoorInfo.CallerAlarm = ReadDoorSysFlag(file);
}

// Lines 10-19: the caller and the minutes left.
void ReadDoorSysCaller(DropLines& file) {
  DoorInfo.UserName = ReadDropItem(file);
  DoorInfo.UserCity = ReadDropWholeLine(file);
  DoorInfo.UserHomePhone = ReadDropItem(file);
  DoorInfo.UserBusinessPhone = ReadDropItem(file);
  DoorInfo.UserPassword = ReadDropItem(file);
  DoorInfo.UserSecurity = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserTimesOn = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserLastDateOn = ReadDropItem(file);
  ReadDropNumber(file);  // seconds left: the minutes of the next line count
  DoorInfo.MinutesAllowed = ToNumberField(ReadDropNumber(file));
}

// Lines 20-30: terminal, conferences, transfers.
void ReadDoorSysAccount(DropLines& file) {
  DoorInfo.GraphicsMode = ReadDropItem(file) == "GR" ? 1 : 0;
  DoorInfo.UserExpertFlag = ReadDropItem(file);
  DoorInfo.UserConferences = ReadDropItem(file);
  DoorInfo.UserLastConference = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserExpiryText = ReadDropItem(file);
  DoorInfo.UserRecordNumber = ToNumberField(ReadDropNumber(file));
  DoorInfo.UserProtocol = ReadDropItem(file);
  DoorInfo.UserUploads = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserDownloads = RoundToInt16(ReadDropNumber(file));
  DoorInfo.UserTotalDownloadBytes = ReadDropNumber(file);
  DoorInfo.DownloadLimitK = ReadDropNumber(file);
}

}  // namespace

void ReadDoorSys() {
  DropLines file = BeginDropLinesRead(DoorSysLines);
  ReadDoorSysLine(file);
  ReadDoorSysToggles(file);
  ReadDoorSysCaller(file);
  ReadDoorSysAccount(file);
  CheckDropLinesComplete(file, DoorSysLines);
  StartDropTimes();
  FinishDropRead();
}
