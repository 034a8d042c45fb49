// DOS wildcard matching of a name: * and ? match as DOS matches them.
#pragma once

#include <string>

// True when the entry name matches the DOS pattern (no directory part): name and
// extension (after the last dot) are matched apart, * matches the rest of its part,
// ? one character or none at the end of its part; letter case is ignored.
bool DosNameMatches(const std::string& pattern, const std::string& name);
