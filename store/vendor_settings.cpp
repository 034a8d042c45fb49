// Values of the store's build settings. The expected lengths are those of the
// catalogue the build was configured with (QUINTARO_CATALOGUE_DIR, data/ unless
// set), measured by CMake and given to this file alone.
#include "store/vendor_settings.h"

#if !defined(QUINTARO_LENGTH_QUINTARO_DAT) || !defined(QUINTARO_LENGTH_QUILIST_DAT)
#error "the build gives the catalogue's lengths (CMakeLists.txt, QUINTARO_CATALOGUE_DIR)"
#endif

const std::string StoreProgramName = "Quintaro";
const std::string StoreProgramVersion = "2.0";
const std::string StoreExitLine1 = "Thanks For Visiting The Vorlane Services Store On Disk!";
const std::string StoreExitLine2 = "Have A Good Day And Enjoy!";
const int StoreExitLineColor = 9;  // light blue

const std::string ProductFileName = "QUINTARO.DAT";
const std::string QuickListFileName = "QUILIST.DAT";
const std::string ExpectedProductFileLength = std::to_string(QUINTARO_LENGTH_QUINTARO_DAT);
const std::string ExpectedQuickListFileLength = std::to_string(QUINTARO_LENGTH_QUILIST_DAT);

const std::string NoticeLine =
    "Computer Products, Parts, Repairs And Service Since 1986";
const std::string VendorBbsPhone = "(501) 555-0148";

const std::string VendorBoxLine = "Post Office Box 2217";
const std::string VendorCityLine = "Fort Smith, AR 72902";
const std::string VendorPhone = "(501) 555-0163";
const std::string VendorOwner = "Harlan W. Teague";
