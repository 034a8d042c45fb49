// Reading a text drop file as the BBSs' BASIC wrote it: a whole line (every
// character up to the line end), or an item (leading blanks skipped, up to a comma
// or the line end; a quoted item runs to the next quote). An item that ends at a
// comma leaves the rest of its line as the source of the next read. Lines end in
// CR LF or LF alone. Reading past the last line gives empty values and notes it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct DropLines {
  std::vector<std::string> lines;
  std::size_t next = 0;        // the line the next read starts on
  std::string rest;            // what is left of a line after an item's comma
  bool inLine = false;         // the next read takes rest
  bool ranOut = false;         // a read found no line left
};

// The file's lines, without their line ends, ready to read from the first.
DropLines SplitDropLines(const std::string& contents);
// The next whole line (or the rest of the line an item left).
std::string ReadDropWholeLine(DropLines& file);
// The next item: up to a comma or the line end, or between quotes.
std::string ReadDropItem(DropLines& file);
// The numeric value of the next item (0 when it spells none).
double ReadDropNumber(DropLines& file);
