// The store's keyword scan over a product file, without its screens: every match
// the search would show, each with its entry, from the first line to the end of
// the file. Prints the number of matches and the peak resident size in KiB (the
// high-water mark of this program's own memory). Used by keyword_search.py.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "store/catalog_reader.h"
#include "store/keyword_match.h"

namespace {

long PeakResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PRODUCT-FILE WORD\n", argv[0]);
    return 2;
  }
  CatalogReader reader;
  std::string error, matchLine;
  if (!CatalogOpen(reader, argv[1], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string searchWord = argv[2];
  std::vector<std::string> entryLines;
  long matches = 0;
  while (FindNextMatch(reader, searchWord, matchLine)) {
    ++matches;
    if (CatalogAtEnd(reader)) break;
    ReadEntryLines(reader, entryLines);
  }
  CatalogClose(reader);
  std::printf("%ld %ld\n", matches, PeakResidentKib());
  return 0;
}
