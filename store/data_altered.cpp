// The altered-data screen: a catalogue file is not the one that was shipped. The
// run ends through the normal quit, so the drop file is still written back.
#include "store/data_altered.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "door/terminal/door_log.h"
#include "door/terminal/ask_line.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "store/quit_store.h"
#include "store/vendor_settings.h"

namespace {

// The screen says only that the data was altered; the sysop's log says which
// file and by how much, so a catalogue the door was not built for (a vendor's
// new one installed without a rebuild) shows as what it is.
std::string AlteredLogText(const std::string& fileName, const std::string& found,
                           const std::string& expected) {
  const bool measured =
      !found.empty() && std::all_of(found.begin(), found.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
  const std::string what = measured ? fileName + " is " + found + " bytes" : found;
  return "Catalogue altered: " + what + ", this build expects " + expected +
         " bytes (a new catalogue needs a door built for it)";
}

}  // namespace

void ShowDataAltered(const std::string& fileName, const std::string& found,
                     const std::string& expected) {
  LogDoorEvent(AlteredLogText(fileName, found, expected));
  ClearScreen();
  NewLines(9);
  PrintLine("Some One Has Altered The Data File!  Restore From Archive To Continue!", 0, 1,
            12);
  NewLines(1);
  PrintLine("You May Down Load The File QUINTAR.ARJ From Vorlane BBS " + VendorBbsPhone + ".",
            0, 1, 10);
  NewLines(1);
  AskKey("Press Any Key To Continue!", 15);
  ClearScreen();
  QuitStore();
}
