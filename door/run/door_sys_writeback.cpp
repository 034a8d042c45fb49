// DOOR.SYS write-back: lines 1-5 as the file holds them (line 3's data bits go
// into the record), then exactly 30 lines; later lines of the old file are gone.
#include "door/run/door_info.h"
#include "door/run/drop_lines.h"
#include "door/run/drop_writebacks.h"
#include "door/run/number_text.h"
#include "door/run/number_value.h"
#include "door/run/writeback_file.h"

namespace {

std::string GraphicsText() {
  if (DoorInfo.GraphicsMode == 1) return "GR";
  return DoorInfo.DataBits == 7 ? "7E" : "NG";
}

}  // namespace

void WriteBackDoorSys() {
  std::string contents;
  if (!ReadForWriteBack(contents)) return;
  DropLines file = SplitDropLines(contents);
  std::string port = ReadDropItem(file);
  int32_t speed = RoundToInt32(ReadDropNumber(file));
  DoorInfo.DataBits = ToNumberField(ReadDropNumber(file));
  ReadDropItem(file);  // node: the record's NodeNumber is written
  std::string lockedSpeed = ReadDropItem(file);
  int left = WriteBackMinutesLeft();
  const DoorInfoRecord& d = DoorInfo;
  ReplaceForWriteBack(CrLfLines({
      port,
      NumberText(speed),
      NumberText(d.DataBits),
      NumberText(d.NodeNumber),
      lockedSpeed,
      NumberText(d.ScreenDisplayFlag),
      NumberText(d.PrinterToggle),
      NumberText(d.PageBell),
      NumberText(d.CallerAlarm),
      d.UserName,
      d.UserCity,
      d.UserHomePhone,
      d.UserBusinessPhone,
      d.UserPassword,
      NumberText(d.UserSecurity),
      NumberText(d.UserTimesOn),
      d.UserLastDateOn,
      NumberText(left * 60),
      NumberText(left),
      GraphicsText(),
      d.UserExpertFlag,
      d.UserConferences,
      NumberText(d.UserLastConference),
      d.UserExpiryText,
      NumberText(d.UserRecordNumber),
      d.UserProtocol,
      NumberText(d.UserUploads),
      NumberText(d.UserDownloads),
      NumberText(d.UserTotalDownloadBytes),
      NumberText(d.DownloadLimitK),
  }));
}
