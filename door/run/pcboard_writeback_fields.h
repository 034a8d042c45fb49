// What the PCBoard 12 and 14 write-backs share: the record read as it stands
// (every byte after the first 128 is kept) and the BBS's flags put back into it.
#pragma once

#include <cstddef>
#include <string>

// The whole file, or false (with the message shown) when it is missing or short.
bool ReadRecordForWriteBack(std::string& contents);
// Page bell at 4, caller alarm at 6, sysop flag at 8 ("X" wins over "N").
void PutBbsFlags(std::string& record, std::size_t sysopFlagSize);
