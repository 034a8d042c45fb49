// Keyword matching. The window rule makes a word match a title (or any line) only
// where its text starts at column 5, so MOD finds "<<< Modem ..." but ODEM does
// not; a line shorter than the window is compared on its last n characters.
#include "store/keyword_match.h"

#include <algorithm>

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool LineMatchesWord(const std::string& line, const std::string& searchWord) {
  const size_t n = searchWord.size();
  const size_t window = std::min(line.size(), n + 4);
  if (window < n) return false;
  const char* text = line.data() + (window - n);
  for (size_t i = 0; i < n; ++i)
    if (UpperAscii(text[i]) != UpperAscii(searchWord[i])) return false;
  return true;
}

bool FindNextMatch(CatalogReader& reader, const std::string& searchWord,
                   std::string& matchLine) {
  while (CatalogReadLine(reader, matchLine))
    if (LineMatchesWord(matchLine, searchWord)) return true;
  matchLine.clear();
  return false;
}

void ReadEntryLines(CatalogReader& reader, std::vector<std::string>& entryLines) {
  entryLines.clear();
  std::string line;
  while (entryLines.size() < EntryLineLimit && CatalogReadLine(reader, line)) {
    if (entryLines.size() >= 2 && line == "Simpre") return;
    entryLines.push_back(line);
  }
}
