// What the PCBoard 12 and 14 write-backs share: record 1 read as it stands (the
// bytes after it are neither read nor written) and the BBS's flags put back into it.
#pragma once

#include <cstddef>
#include <string>

// Record 1, or false (with the message shown) when the file is missing or short.
bool ReadRecordForWriteBack(std::string& record);
// Page bell at 4, caller alarm at 6, sysop flag at 8 ("X" wins over "N").
void PutBbsFlags(std::string& record, std::size_t sysopFlagSize);
