// DOS find first (function 4Eh) with the work text as the disk transfer area.
// What DOS leaves there for a match, by offset:
//   0      drive (3 = C:)          1-11  search name, 8.3 blank-padded, ? for *
//   12     search attributes       13-20 search position (zero here)
//   21     attributes of the entry 22-23 time: hour << 11 | minute << 5 | second / 2
//   24-25  date: (year - 1980) << 9 | month << 5 | day
//   26-29  size, low byte first     30-42 name "NAME.EXT", upper case, 0-terminated
// Bytes beyond the work text's length are not written: its length never changes.
#include "door/dos/dos_find.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>

#include "door/dos/dos_find_entries.h"

namespace {

constexpr size_t DtaLength = 43;
constexpr size_t DtaNameLength = 13;

void PutByte(std::string& work, size_t at, uint8_t value) {
  if (at < work.size()) work[at] = static_cast<char>(value);
}

void PutWord(std::string& work, size_t at, uint16_t value) {
  PutByte(work, at, value & 0xFF);
  PutByte(work, at + 1, value >> 8);
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One 8.3 field as DOS keeps a search name: blank-padded, "*" spread into "?"s.
std::string TemplateField(const std::string& part, size_t width) {
  std::string field;
  for (char c : part) {
    if (field.size() == width) break;
    if (c == '*') {
      field.resize(width, '?');
      break;
    }
    field += c;
  }
  field.resize(width, ' ');
  return field;
}

std::string SearchTemplate(const std::string& fileSpec) {
  std::string name = UpperCase(FileNameOf(fileSpec));
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return TemplateField(base, 8) + TemplateField(extension, 3);
}

uint16_t DosTime(const std::tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// DOS dates run from 1980 to 2107; a time outside is pinned to the nearer end.
uint16_t DosDate(const std::tm& t) {
  int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  if (year != t.tm_year + 1900) return year == 1980 ? (1 << 5 | 1) : (127 << 9 | 12 << 5 | 31);
  return static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

void FillTransferArea(std::string& work, const std::string& fileSpec, uint8_t mask,
                      const std::string& path, const DosEntry& entry) {
  PutByte(work, 0, 3);
  std::string search = SearchTemplate(fileSpec);
  for (size_t i = 0; i < search.size(); ++i) PutByte(work, 1 + i, search[i]);
  PutByte(work, 12, mask);
  for (size_t at = 13; at <= 20; ++at) PutByte(work, at, 0);
  PutByte(work, 21, entry.attributes);
  std::tm local{};
  localtime_r(&entry.modified, &local);
  PutWord(work, 22, DosTime(local));
  PutWord(work, 24, DosDate(local));
  uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(entry.size, 0xFFFFFFFFu));
  PutWord(work, 26, size & 0xFFFF);
  PutWord(work, 28, size >> 16);
  std::string name = UpperCase(FileNameOf(path)).substr(0, DtaNameLength - 1);
  name.resize(DtaNameLength, '\0');
  for (size_t i = 0; i < DtaNameLength; ++i) PutByte(work, 30 + i, name[i]);
  static_assert(30 + DtaNameLength == DtaLength);
}

}  // namespace

void DosFindFirst(const std::string& fileSpec, int16_t& attributes, std::string& work,
                  int16_t& result) {
  // The caller ends the name with a byte 0, as DOS wants it.
  std::string pattern = fileSpec.substr(0, fileSpec.find('\0'));
  uint8_t mask = static_cast<uint8_t>(attributes & 0xFF);
  std::vector<std::string> found;
  int code = DosFindEntries(pattern, mask, found);
  if (code != 0) {
    result = static_cast<int16_t>(code);
    return;
  }
  DosEntry entry;
  if (DosStatEntry(found.front(), entry)) FillTransferArea(work, pattern, mask, found.front(), entry);
  result = 0;
}
