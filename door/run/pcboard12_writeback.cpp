// PCBOARD.SYS write-back of PCBoard 12: flags, and the seconds left at offset 76;
// record 1 goes back into the file.
#include <algorithm>

#include "door/run/drop_writebacks.h"
#include "door/run/pcboard_writeback_fields.h"
#include "door/run/record_fields.h"
#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"

void WriteBackPcBoard12() {
  std::string record;
  if (!ReadRecordForWriteBack(record)) return;
  PutBbsFlags(record, 2);
  float minutes = static_cast<float>(std::max(0, WriteBackMinutesLeft())) + DoorInfo.CreditMinutes;
  PutRecordFloat(record, 76, minutes * 60);
  WriteRecordBack(record);
}
