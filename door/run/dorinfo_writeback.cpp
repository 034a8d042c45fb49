// DORINFO1.DEF write-back: lines 1-9 as the file holds them (the city from the
// record), line 10's graphics value back into the record, then 12 lines.
#include "door/run/drop_lines.h"
#include "door/run/drop_writebacks.h"
#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_text.h"
#include "door/terminal/number_value.h"

void WriteBackDorinfo() {
  DropLines file;
  if (!ReadLinesForWriteBack(10, file)) return;
  std::vector<std::string> kept;
  for (int line = 1; line <= 5; ++line) kept.push_back(ReadDropWholeLine(file));
  float networkFlag = ToNumberField(ReadDropNumber(file));
  std::string firstName = ReadDropWholeLine(file);
  std::string lastName = ReadDropWholeLine(file);
  ReadDropWholeLine(file);  // city: the record's is written
  DoorInfo.GraphicsMode = ToNumberField(ReadDropNumber(file));
  kept.push_back(NumberText(networkFlag));
  kept.push_back(firstName);
  kept.push_back(lastName);
  kept.push_back(DoorInfo.UserCity);
  kept.push_back(NumberText(DoorInfo.GraphicsMode));
  kept.push_back(NumberText(DoorInfo.UserSecurity));
  kept.push_back(NumberText(WriteBackMinutesLeft()));
  ReplaceForWriteBack(CrLfLines(kept));
}
