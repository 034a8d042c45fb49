// PCBOARD.SYS write-back of PCBoard 14: flags, and the door run's credit added
// to the BBS's own minute count at offset 78.
#include "door/run/door_info.h"
#include "door/run/drop_writebacks.h"
#include "door/run/number_value.h"
#include "door/run/pcboard_writeback_fields.h"
#include "door/run/record_fields.h"
#include "door/run/writeback_file.h"

void WriteBackPcBoard14() {
  std::string contents;
  if (!ReadRecordForWriteBack(contents)) return;
  PutBbsFlags(contents, 1);
  double minutes = RecordInt16(contents, 78) + static_cast<double>(DoorInfo.CreditMinutes);
  PutRecordInt16(contents, 78, RoundToInt16(minutes));
  ReplaceForWriteBack(contents);
}
