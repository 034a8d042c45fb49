// The keyword scan on any product file: the first byte gives the word's length
// (0 to 12), the word follows, the rest is the file. The scan must end at the end
// of the file, every match must be a line whose window holds the word, and every
// entry must keep its limits: at most 16 lines, no "Simpre" after its second.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/catalog_reader.h"
#include "store/keyword_match.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// One file for every input, removed when the program ends.
struct ScanFileHolder {
  std::string path;
  ScanFileHolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scan-fuzz-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) FuzzFail("no temporary file");
    close(fd);
    path = pattern;
  }
  ~ScanFileHolder() { unlink(path.c_str()); }
};

const std::string& ScanFile() {
  static const ScanFileHolder holder;
  return holder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t wordLength = std::min<size_t>(data[0] % 13, size - 1);
  std::string word(reinterpret_cast<const char*>(data + 1), wordLength);
  std::string file(reinterpret_cast<const char*>(data + 1 + wordLength), size - 1 - wordLength);
  std::ofstream(ScanFile(), std::ios::binary | std::ios::trunc) << file;

  CatalogReader reader;
  std::string error, matchLine;
  FuzzExpect(CatalogOpen(reader, ScanFile(), error), "open failed: " + error);
  std::vector<std::string> entryLines;
  size_t linesRead = 0, lineEnds = 0;
  for (char c : file) lineEnds += c == '\n';
  while (FindNextMatch(reader, word, matchLine)) {
    FuzzExpect(LineMatchesWord(matchLine, word), "a match without the word in its window");
    ReadEntryLines(reader, entryLines);
    FuzzExpect(entryLines.size() <= EntryLineLimit, "entry longer than 16 lines");
    for (size_t n = 2; n < entryLines.size(); ++n)
      FuzzExpect(entryLines[n] != "Simpre", "Simpre taken after the second line");
    linesRead += 1 + entryLines.size();
    FuzzExpect(linesRead <= lineEnds + 1, "more lines than the file holds");
  }
  FuzzExpect(CatalogAtEnd(reader), "scan stopped before the end of the file");
  CatalogClose(reader);
  return 0;
}
