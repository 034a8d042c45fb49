// A text file read a character at a time through a small buffer, so a file of
// any size (or one long line) costs the same memory. Lines end in CR LF or a
// bare LF; a Ctrl-Z ends the file as DOS text reading does.
#pragma once

#include <cstddef>
#include <string>

struct TextFile {
  int fd = -1;
  char buffer[4096];
  std::size_t next = 0, filled = 0;
  bool ended = false;
};

// Opens the file a DOS name means; false when it is missing, unreadable or not
// a regular file.
bool TextFileOpen(TextFile& file, const std::string& dosName);
// True when no character is left (end of the file, a Ctrl-Z, a read error).
bool TextFileAtEnd(TextFile& file);
// The next line's characters without its line end; false at the end of the file.
// Calls show(c) for each character as it is read, so the line is never held whole.
template <typename Show>
bool TextFileEachOfLine(TextFile& file, Show show);
// Closes the file; a second close does nothing.
void TextFileClose(TextFile& file);

// Closes the file when the listing ends, on every path.
struct TextFileCloser {
  TextFile& file;
  ~TextFileCloser() { TextFileClose(file); }
};

// Implementation detail of TextFileEachOfLine: the next character (false at the
// end) and a look at it without taking it.
bool TextFileNext(TextFile& file, char& c);
bool TextFilePeek(TextFile& file, char& c);

template <typename Show>
bool TextFileEachOfLine(TextFile& file, Show show) {
  if (TextFileAtEnd(file)) return false;
  char c;
  while (TextFileNext(file, c)) {
    if (c == '\n') break;
    char after;
    if (c == '\r' && TextFilePeek(file, after) && after == '\n') {
      TextFileNext(file, after);
      break;
    }
    show(c);
  }
  return true;
}
