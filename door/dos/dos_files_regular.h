// Reading the head of a regular file and writing bytes back where they stand,
// through its DOS name.
#pragma once

#include <cstddef>
#include <string>

// At most maxBytes from the start of a regular file (fewer when it is shorter);
// what follows is not read. Refused as DosReadFirstLines refuses.
bool DosReadFirstBytes(const std::string& dosName, std::size_t maxBytes, std::string& contents,
                       std::string& error);
// bytes written over the start of an existing regular file, under the exclusive
// lock, and synced; every byte after them is left as it was, and the file keeps
// its owner, group, mode and links.
bool DosWriteInPlace(const std::string& dosName, const std::string& bytes, std::string& error);
