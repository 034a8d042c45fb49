// The local drop file of the set-up utility: "DOOR.SYS" of the current folder,
// whatever the configuration names, taken as its first 30 whole lines and
// written back as exactly those 30 lines, each ended by CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

extern const std::string LocalDoorSysName;  // "DOOR.SYS"
constexpr std::size_t LocalDoorSysLines = 30;

// The first 30 lines. A file that is missing, unreadable, not a regular file or
// shorter than 30 lines ends the program with a message naming it; nothing is
// written then.
std::vector<std::string> ReadLocalDoorSys();
// Replaces the file whole (the old file or the new one, never half of one); a
// failure ends the program with its message, the old file left as it was.
void WriteLocalDoorSys(const std::vector<std::string>& lines);
