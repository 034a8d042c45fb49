// Whole lines and items of a text drop file.
#include "door/run/drop_lines.h"

#include "door/terminal/number_value.h"

namespace {

// The source of the next read: the rest of the current line, or the next line.
bool TakeSource(DropLines& file, std::string& source) {
  if (file.inLine) {
    file.inLine = false;
    source = file.rest;
    file.rest.clear();
    return true;
  }
  if (file.next >= file.lines.size()) {
    file.ranOut = true;
    source.clear();
    return false;
  }
  source = file.lines[file.next++];
  return true;
}

// After an item: a comma leaves the rest of the line for the next read.
void KeepAfterComma(DropLines& file, const std::string& source, std::size_t from) {
  std::size_t comma = source.find(',', from);
  if (comma == std::string::npos) return;
  file.rest = source.substr(comma + 1);
  file.inLine = true;
}

}  // namespace

DropLines SplitDropLines(const std::string& contents) {
  DropLines file;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file.lines.push_back(line);
    start = end + 1;
  }
  return file;
}

std::string ReadDropWholeLine(DropLines& file) {
  std::string source;
  TakeSource(file, source);
  return source;
}

std::string ReadDropItem(DropLines& file) {
  std::string source;
  if (!TakeSource(file, source)) return "";
  std::size_t start = source.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  if (source[start] == '"') {
    std::size_t close = source.find('"', start + 1);
    if (close == std::string::npos) return source.substr(start + 1);
    KeepAfterComma(file, source, close + 1);
    return source.substr(start + 1, close - start - 1);
  }
  std::size_t comma = source.find(',', start);
  if (comma == std::string::npos) return source.substr(start);
  KeepAfterComma(file, source, comma);
  return source.substr(start, comma - start);
}

double ReadDropNumber(DropLines& file) { return LeadingNumber(ReadDropItem(file)); }
