// DOS file names on a Linux file system: a name is matched to an entry of its
// directory without regard to letter case; a trailing dot means "no extension".
// New files are created with the name as the program spells it.
#pragma once

#include <string>

// The path of the existing entry the DOS name means, or the name as spelled (with
// its directory part resolved, trailing dots dropped) when none exists. Backslashes
// count as separators and a drive prefix ("C:") is dropped.
std::string ResolveDosName(const std::string& dosName);
