// Values of the store's build settings. The expected lengths follow the files in
// data/: a change to either catalogue file must change its length here too.
#include "store/vendor_settings.h"

const std::string StoreProgramName = "Quintaro";
const std::string StoreProgramVersion = "2.0";
const std::string StoreExitLine1 = "Thanks For Visiting The Vorlane Services Store On Disk!";
const std::string StoreExitLine2 = "Have A Good Day And Enjoy!";
const int StoreExitLineColor = 9;  // light blue

const std::string ProductFileName = "QUINTARO.DAT";
const std::string QuickListFileName = "QUILIST.DAT";
const std::string ExpectedProductFileLength = "14928";
const std::string ExpectedQuickListFileLength = "2466";

const std::string NoticeLine =
    "Computer Products, Parts, Repairs And Service Since 1986";
const std::string VendorBbsPhone = "(501) 555-0148";

const std::string VendorBoxLine = "Post Office Box 2217";
const std::string VendorCityLine = "Fort Smith, AR 72902";
const std::string VendorPhone = "(501) 555-0163";
const std::string VendorOwner = "Harlan W. Teague";
