// Tag file names and head. The node number is written as plain digits, so node 3
// tags into "Quintar3.TXT" and a BBS's nodes never share a file.
#include "store/tag_file.h"

#include <algorithm>

#include "door/dos/clock.h"
#include "door/terminal/door_info.h"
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
