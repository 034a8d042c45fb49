// CALLINFO.BBS write-back: the speed code of line 2 as the file holds it, then
// 28 lines; the port line and any later lines are not written again.
#include "door/run/drop_lines.h"
#include "door/run/drop_writebacks.h"
#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_text.h"
#include "door/terminal/number_value.h"

namespace {

// A blank and the digits, without the trailing blank.
std::string DataBitsText() {
  std::string text = NumberText(DoorInfo.DataBits);
  text.pop_back();
  return text;
}

}  // namespace

void WriteBackCallinfo() {
  DropLines file;
  if (!ReadLinesForWriteBack(7, file)) return;
  ReadDropItem(file);
  float speedCode = ToNumberField(ReadDropNumber(file));
  const DoorInfoRecord& d = DoorInfo;
  ReplaceForWriteBack(CrLfLines({
      d.UserName,
      NumberText(speedCode),
      d.UserCity,
      NumberText(d.UserSecurity),
      NumberText(WriteBackMinutesLeft()),
      d.GraphicsMode == 1 ? "COLOR" : "MONO",
      d.UserPassword,
      NumberText(d.UserRecordNumber),
      NumberText(d.UserElapsedMinutes),
      d.TimeOnText,
      d.LogonTime,
      d.UserConferences,
      NumberText(d.CallinfoNumber1),
      NumberText(d.CallinfoNumber2),
      NumberText(d.DownloadLimitK),
      NumberText(d.UserTotalDownloadBytes),
      d.UserHomePhone,
      d.UserLastDateOn,
      d.UserExpertFlag == "N" ? "NOVICE" : "EXPERT",
      d.UserProtocol,
      d.UserLastDirScan,
      NumberText(d.UserTimesOn),
      NumberText(d.UserPageLength),
      NumberText(d.CallinfoNumber3),
      NumberText(d.UserUploads),
      NumberText(d.UserDownloads),
      DataBitsText(),
      d.BaudRate == 1 ? "LOCAL" : "REMOTE",
  }));
}
