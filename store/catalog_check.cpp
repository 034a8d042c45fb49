// The start-up check of the two catalogue files. Only the lengths are compared,
// so an edit that keeps a file's length passes. A file that cannot be measured
// (missing, unreadable) counts as altered: the screen then tells the user where a
// good copy is, instead of a store that shows an empty or half catalogue.
#include "store/catalog_check.h"

#include "door/dos/dos_files.h"
#include "store/data_altered.h"
#include "store/vendor_settings.h"

bool CatalogFileLengthMatches(const std::string& fileName, const std::string& expected) {
  long length = 0;
  std::string error;
  if (!DosFileLength(fileName, length, error)) return false;
  return std::to_string(length) == expected;
}

void CheckCatalogFiles() {
  if (!CatalogFileLengthMatches(ProductFileName, ExpectedProductFileLength)) ShowDataAltered();
  if (!CatalogFileLengthMatches(QuickListFileName, ExpectedQuickListFileLength))
    ShowDataAltered();
}
