// The start-up check of the two catalogue files. Only the lengths are compared,
// so an edit that keeps a file's length passes. A file that cannot be measured
// (missing, unreadable) counts as altered: the screen then tells the user where a
// good copy is, instead of a store that shows an empty or half catalogue.
#include "store/catalog_check.h"

#include "door/dos/dos_files.h"
#include "store/data_altered.h"
#include "store/vendor_settings.h"

bool CatalogFileLengthMatches(const std::string& fileName, const std::string& expected,
                              std::string& found) {
  long length = 0;
  if (!DosFileLength(fileName, length, found)) return false;
  found = std::to_string(length);
  return found == expected;
}

void CheckCatalogFiles() {
  std::string found;
  if (!CatalogFileLengthMatches(ProductFileName, ExpectedProductFileLength, found))
    ShowDataAltered(ProductFileName, found, ExpectedProductFileLength);
  if (!CatalogFileLengthMatches(QuickListFileName, ExpectedQuickListFileLength, found))
    ShowDataAltered(QuickListFileName, found, ExpectedQuickListFileLength);
}
