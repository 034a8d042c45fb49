// A DOS directory search on Linux: the entries that match a pattern, and what
// the search knows of an entry (its attribute byte, size and modification time,
// taken from the Linux file's type, name and permissions).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// DOS attribute bits of a directory search.
constexpr uint8_t DosAttrReadOnly = 0x01, DosAttrHidden = 0x02, DosAttrSystem = 0x04,
                  DosAttrVolume = 0x08, DosAttrDirectory = 0x10, DosAttrArchive = 0x20;

// Paths of the entries matching a DOS pattern under the attribute mask, sorted:
// directories only when the mask has 10h, hidden entries (names starting with a
// dot) only when it has 02h; "." and ".." are never reported and there is no volume
// label. 0 when something matched, else the DOS error code: 3 no such directory,
// 2 no file of a plain name, 18 no match for a wildcard pattern.
int DosFindEntries(const std::string& pattern, uint8_t attributes,
                   std::vector<std::string>& found);

struct DosEntry {
  uint8_t attributes = 0;
  uint64_t size = 0;
  time_t modified = 0;
};

// Directory 10h; otherwise archive 20h, and read-only 01h when we may not write it;
// hidden 02h for a name starting with a dot. false when the entry has vanished.
bool DosStatEntry(const std::string& path, DosEntry& entry);
