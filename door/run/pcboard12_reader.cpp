// PCBOARD.SYS as PCBoard 12 writes it: the first 128-byte record. The port is
// not in the record; the kind word says it (PCB121 COM1, PCB122 COM2).
#include <cmath>

#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/run/record_fields.h"
#include "door/run/trailing_blanks.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

void ReadPcb12Flags(const std::string& record) {
  DoorInfo.PageBell = ToNumberField(RecordNumber(record, 4, 2));
  DoorInfo.CallerAlarm = ToNumberField(RecordNumber(record, 6, 2));
  std::string sysopFlag = RecordText(record, 8, 1);
  if (sysopFlag == "N") DoorInfo.SysopNextFlag = -1;
  if (sysopFlag == "X") DoorInfo.ExitToDosFlag = -1;
}

float MinutesFromSeconds(float seconds) {
  return ToNumberField(std::floor(static_cast<double>(ToNumberField(seconds)) / 60));
}

}  // namespace

void ReadPcBoard12() {
  std::string contents = BeginDropRecordRead();
  CheckDropRecordComplete(contents);
  std::string record = contents.substr(0, PcbRecordSize);
  ReadPcb12Flags(record);
  bool local = RecordText(record, 10, 1) == "L";
  DoorInfo.BaudRate = local ? 1 : RoundToInt32(RecordNumber(record, 10, 4));
  DoorInfo.UserName = WithoutTrailingBlanks(RecordText(record, 14, 27));
  DoorInfo.GraphicsMode = RecordText(record, 56, 1) == "Y" ? 1 : 0;
  DoorInfo.UserRecordNumber = RecordInt16(record, 70);
  DoorInfo.MinutesAllowed = MinutesFromSeconds(RecordFloat(record, 76));
  DoorInfo.ComPortName = DoorInfo.DropFileKind == "PCB121" ? "COM1:" : "COM2:";
  DoorInfo.ComPortNumber = DoorInfo.ComPortName == "COM1:" ? 1 : 2;
  StartDropTimes();
  FinishDropRead();
}
