// Tables the start-up builds before any output.
#include "door/terminal/kit_tables.h"

#include "door/terminal/ansi_colors.h"
#include "door/terminal/door_info.h"

namespace {

// Fills the door record's fixed data by plain assignment, so that later output can look up a
// colour sequence, a colour number or a shared text there. FillKitTables runs three helpers that
// don't depend on one another, then sets the constants and texts itself.
void FillAnsiCodes() {
  for (int colour = 0; colour < 16; ++colour)
    DoorInfo.AnsiCodes[colour] = AnsiColorSequence(colour);
  DoorInfo.AnsiBlink = "\x1b[5m";
  DoorInfo.AnsiReset = "\x1b[0m";
  DoorInfo.AnsiUnderline = "\x1b[4m";
  DoorInfo.AnsiReverse = "\x1b[7m";
}

void FillColourNumbers() {
  // Position is the number stored: Black gets 0, Brown 6, BrightWhite 15. Moving an entry
  // renumbers that colour.
  int* numbers[16] = {&DoorInfo.Black,      &DoorInfo.Blue,      &DoorInfo.Green,
                      &DoorInfo.Cyan,       &DoorInfo.Red,       &DoorInfo.Magenta,
                      &DoorInfo.Brown,      &DoorInfo.White,     &DoorInfo.Gray,
                      &DoorInfo.LightBlue,  &DoorInfo.LightGreen, &DoorInfo.LightCyan,
                      &DoorInfo.LightRed,   &DoorInfo.LightMagenta, &DoorInfo.Yellow,
                      &DoorInfo.BrightWhite};
  for (int colour = 0; colour < 16; ++colour) *numbers[colour] = colour;
}

void FillAllCodes() {
  // The loop appends, so without this a second fill would leave 512 bytes.
  DoorInfo.AllCodes.clear();
  for (int code = 0; code < 256; ++code) DoorInfo.AllCodes += static_cast<char>(code);
}

}  // namespace

void FillKitTables() {
  FillAnsiCodes();
  FillColourNumbers();
  FillAllCodes();
  DoorInfo.ConstOne = 1;
  DoorInfo.ConstZero = 0;
  // All bits set, so its bitwise complement is ConstZero.
  DoorInfo.ConstTrue = -1;
  DoorInfo.FileNotFoundText = "File not found - Please report to sysop!";
  DoorInfo.SysopAbsentText = "Sorry, the sysop isn't around right now!";
}
