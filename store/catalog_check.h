// Proof that the catalogue files are the ones that were shipped: their byte
// lengths, written as decimal text, must equal the expected lengths.
#pragma once

#include <string>

// True when the file exists and its length as decimal text equals expected;
// found is then, and on a mismatch, the length as decimal text, or else the
// reason the file could not be measured.
bool CatalogFileLengthMatches(const std::string& fileName, const std::string& expected,
                              std::string& found);
// Returns when both files match; otherwise the altered-data screen ends the run.
void CheckCatalogFiles();
