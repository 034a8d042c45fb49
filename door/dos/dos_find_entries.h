// What a DOS directory search knows of an entry: its attribute byte, size and
// modification time, taken from the Linux file's type, name and permissions.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct DosEntry {
  uint8_t attributes = 0;
  uint64_t size = 0;
  time_t modified = 0;
};

// Directory 10h; otherwise archive 20h, and read-only 01h when we may not write it;
// hidden 02h for a name starting with a dot. false when the entry has vanished.
bool DosStatEntry(const std::string& path, DosEntry& entry);
