// The store's build settings: the program's own texts that go into the door
// record, the vendor's texts, and the lengths of the catalogue files the door
// was built with. A catalogue whose length differs from these was altered
// after shipping.
#pragma once

#include <string>

extern const std::string StoreProgramName;     // "Quintaro"
extern const std::string StoreProgramVersion;  // "2.0"
extern const std::string StoreExitLine1;
extern const std::string StoreExitLine2;
extern const int StoreExitLineColor;  // both good-bye lines

// The two catalogue files, looked for in the current directory.
extern const std::string ProductFileName;    // "QUINTARO.DAT"
extern const std::string QuickListFileName;  // "QUILIST.DAT"
// Byte lengths of the catalogue files the build was given, as decimal text
// (five and four digits for the shipped ones).
extern const std::string ExpectedProductFileLength;
extern const std::string ExpectedQuickListFileLength;

// Shown under the title of the welcome screen.
extern const std::string NoticeLine;
// The vendor's BBS, where a good copy of the catalogue can be had: "(NNN) NNN-NNNN".
extern const std::string VendorBbsPhone;

// The vendor's address block at the head of a new tag file.
extern const std::string VendorBoxLine;   // the postal box line
extern const std::string VendorCityLine;  // city, state and postal code
extern const std::string VendorPhone;     // the vendor's voice telephone
extern const std::string VendorOwner;     // the owner's name
