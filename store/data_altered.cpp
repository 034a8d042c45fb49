// The altered-data screen: a catalogue file is not the one that was shipped. The
// run ends through the normal quit, so the drop file is still written back.
#include "store/data_altered.h"

#include <string>

#include "door/terminal/input.h"
#include "door/terminal/output.h"
#include "store/quit_store.h"
#include "store/vendor_settings.h"

void ShowDataAltered() {
  ClearScreen();
  NewLines(9);
  PrintLine("Some One Has Altered The Data File!  Restore From Archive To Continue!", 0, 1,
            12);
  NewLines(1);
  PrintLine("You May Down Load The File QUINTAR.ARJ From Vorlane BBS " + VendorBbsPhone + ".",
            0, 1, 10);
  NewLines(1);
  int oneKey = -1;
  InputLine("Press Any Key To Continue!", 0, oneKey, 15);
  ClearScreen();
  QuitStore();
}
