// Tag file names and head, and the start of a run without an earlier caller's
// tags. The node number is written as plain digits, so node 3 tags into
// "Quintar3.TXT" and a BBS's nodes never share a file.
#include "store/tag_file.h"

#include <algorithm>

#include "door/dos/clock.h"
#include "door/dos/dos_files.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "store/vendor_settings.h"

namespace {

std::string NodeDigits() { return std::to_string(static_cast<long>(DoorInfo.NodeNumber)); }

}  // namespace

std::string TagFileName() { return "Quintar" + NodeDigits() + ".TXT"; }

std::string TagFileShownName() { return "Quintar" + NodeDigits() + ".Txt"; }

std::vector<std::string> TagFileHeader() {
  std::string name = DoorInfo.UserName;
  name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
  return {
      "Products Available From Vorlane Services",
      VendorBoxLine,
      VendorCityLine,
      "Phone " + VendorPhone,
      VendorOwner + ", Owner",
      " ",
      "This Information Sent To " + name + ", On " + ClockDateText() + ", From Quintaro.",
      " ",
  };
}

// The file is removed under the lock that tagging takes, so a second run that a
// BBS started on the same node by mistake loses no half of an entry it is
// writing; only a regular file goes, never what a link to nothing or a device
// under the name leads to.
void RemoveLeftoverTagFile() {
  const std::string name = TagFileName();
  FileRemoval done = FileRemoval::Nothing;
  std::string error;
  if (!DosRemoveRegularFile(name, done, error))
    LogDoorEvent("Tag file of an earlier run not removed: " + error);
  else if (done == FileRemoval::Removed)
    AppendDoorLog("Tag file of an earlier run removed: " + name);
  else if (done == FileRemoval::Emptied)
    AppendDoorLog("Tag file of an earlier run emptied (" + error + "): " + name);
}
