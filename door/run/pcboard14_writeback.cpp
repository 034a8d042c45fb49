// PCBOARD.SYS write-back of PCBoard 14: flags, and the door run's credit added
// to the BBS's own minute count at offset 78; record 1 goes back into the file.
#include "door/run/drop_writebacks.h"
#include "door/run/pcboard_writeback_fields.h"
#include "door/run/record_fields.h"
#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

void WriteBackPcBoard14() {
  std::string record;
  if (!ReadRecordForWriteBack(record)) return;
  PutBbsFlags(record, 1);
  double minutes = RecordInt16(record, 78) + static_cast<double>(DoorInfo.CreditMinutes);
  PutRecordInt16(record, 78, RoundToInt16(minutes));
  WriteRecordBack(record);
}
