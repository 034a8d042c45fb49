// FileExists: a DOS directory search that takes every kind of entry, so a
// directory or a wildcard pattern that matches something counts as present.
#include "door/dos/dos_find.h"
#include "door/run/file_exists.h"

#include <cstdint>
#include <string>

int FileExists(const std::string& name) {
  int16_t attributes = 63;  // read-only, hidden, system, volume, directory, archive
  std::string work(45, ' ');
  int16_t result = 0;
  DosFindFirst(name + '\0', attributes, work, result);
  bool absent = result == 2 || result == 3 || result == 18;  // no file, no path, no more
  return absent ? 0 : -1;
}
