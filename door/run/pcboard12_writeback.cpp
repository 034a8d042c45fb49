// PCBOARD.SYS write-back of PCBoard 12: flags, and the seconds left at offset 76.
#include <algorithm>

#include "door/run/door_info.h"
#include "door/run/drop_writebacks.h"
#include "door/run/pcboard_writeback_fields.h"
#include "door/run/record_fields.h"
#include "door/run/writeback_file.h"

void WriteBackPcBoard12() {
  std::string contents;
  if (!ReadRecordForWriteBack(contents)) return;
  PutBbsFlags(contents, 2);
  float minutes = static_cast<float>(std::max(0, WriteBackMinutesLeft())) + DoorInfo.CreditMinutes;
  PutRecordFloat(contents, 76, minutes * 60);
  ReplaceForWriteBack(contents);
}
