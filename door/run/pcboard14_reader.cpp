// PCBOARD.SYS as PCBoard 14 writes it: the first 128-byte record. Later versions
// append fields after it; they are not read.
#include <cmath>

#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/run/record_fields.h"
#include "door/run/trailing_blanks.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

void ReadPcb14Flags(const std::string& record) {
  DoorInfo.PageBell = ToNumberField(RecordNumber(record, 4, 2));
  DoorInfo.CallerAlarm = ToNumberField(RecordNumber(record, 6, 2));
  std::string sysopFlag = RecordText(record, 8, 1);
  if (sysopFlag == "N") DoorInfo.SysopNextFlag = -1;
  if (sysopFlag == "X") DoorInfo.ExitToDosFlag = -1;
}

void ReadPcb14Graphics(const std::string& record) {
  std::string graphics = RecordText(record, 11, 1);
  DoorInfo.GraphicsMode = graphics == "Y" ? 1 : 0;
  if (graphics == "7") DoorInfo.DataBits = 7;
}

// The port (DTE) speed, or the connect speed when that is 0; "L..." is a local call.
void ReadPcb14Speed(const std::string& record) {
  double speed = RecordNumber(record, 13, 5);
  if (speed == 0) speed = RecordNumber(record, 18, 5);
  DoorInfo.BaudRate = RecordText(record, 18, 1) == "L" ? 1 : RoundToInt32(speed);
}

void ReadPcb14Port(const std::string& record) {
  DoorInfo.ComPortName = "COM" + RecordText(record, 125, 1) + ":";
  DoorInfo.ComPortNumber = DoorInfo.ComPortName == "COM1:" ? 1 : 2;
  if (DoorInfo.ComPortName == "COM0:" || DoorInfo.ComPortName == "COM :") {
    DoorInfo.BaudRate = 1;
    DoorInfo.ComPortNumber = 0;
  }
}

}  // namespace

void ReadPcBoard14() {
  std::string contents = BeginDropRecordRead();
  CheckDropRecordComplete(contents);
  std::string record = contents.substr(0, PcbRecordSize);
  ReadPcb14Flags(record);
  ReadPcb14Graphics(record);
  ReadPcb14Speed(record);
  DoorInfo.UserRecordNumber = RecordInt16(record, 23);
  DoorInfo.UserName = WithoutTrailingBlanks(RecordText(record, 84, 25));
  DoorInfo.MinutesAllowed = RecordInt16(record, 109);
  DoorInfo.NodeNumber = static_cast<uint8_t>(record[111]);
  ReadPcb14Port(record);
  StartDropTimes();
  FinishDropRead();
}
