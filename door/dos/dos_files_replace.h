// Replacing a whole file through its DOS name.
#pragma once

#include <string>

// Written to a temporary file in the same directory, given the old file's owner,
// group and permission bits, and renamed over the old one (over the file a link
// names, the link kept). Where the folder refuses a new file or the owner cannot
// be kept, the old file is rewritten in place, its room reserved first so that a
// full disk leaves it whole. The old file must be a writable regular file.
bool DosReplaceFile(const std::string& dosName, const std::string& contents,
                    std::string& error);
