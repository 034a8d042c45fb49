// SplitWords: a text cut at a delimiter into the entries of a string table,
// from index 0; two delimiters side by side give an empty word between them.
#include "door/terminal/kit_utilities.h"

namespace {

constexpr std::size_t MostWords = 51;  // indices 0 to 50

}  // namespace

void SplitWords(std::string& delimiter, std::string& text, std::vector<std::string>& table,
                int& emptyFlag) {
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) {
    emptyFlag = 1;
    return;
  }
  // Without a delimiter there is nothing to cut at: the text is one word.
  const std::size_t step = delimiter.empty() ? 1 : delimiter.size();
  std::string work = text;
  if (delimiter.empty() || !work.ends_with(delimiter)) work += delimiter;
  std::size_t start = 0;
  for (std::size_t index = 0; index < MostWords && start < work.size(); ++index) {
    std::size_t at = delimiter.empty() ? work.size() : work.find(delimiter, start);
    if (at == std::string::npos) break;
    if (table.size() <= index) table.resize(index + 1);
    table[index] = work.substr(start, at - start);
    start = at + step;
  }
}
