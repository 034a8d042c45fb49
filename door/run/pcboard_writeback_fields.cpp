// Shared fields of the PCBOARD.SYS write-backs.
#include "door/run/pcboard_writeback_fields.h"

#include "door/run/record_fields.h"
#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"

namespace {

std::string SysopFlagText() {
  if (DoorInfo.ExitToDosFlag == -1) return "X";
  if (DoorInfo.SysopNextFlag == -1) return "N";
  return " ";
}

}  // namespace

bool ReadRecordForWriteBack(std::string& record) {
  if (!ReadRecordBytesForWriteBack(record)) return false;
  if (record.size() >= PcbRecordSize) return true;
  ReportWriteBackFailure("it has " + std::to_string(record.size()) + " bytes, " +
                         std::to_string(PcbRecordSize) + " are needed");
  return false;
}

void PutBbsFlags(std::string& record, std::size_t sysopFlagSize) {
  PutRecordText(record, 4, 2, FlagFieldText(DoorInfo.PageBell));
  PutRecordText(record, 6, 2, FlagFieldText(DoorInfo.CallerAlarm));
  PutRecordText(record, 8, sysopFlagSize, SysopFlagText());
}
