// One pass over a catalogue file. Each pass opens the file afresh and reads it
// from its first line, one line at a time, never the whole file; several passes
// may be open on the same file at once, and other programs may have it open too
// (nothing is locked: the store never writes a catalogue). A line is handed out
// as stored, without its line end (CR LF, or a bare LF from a Unix editor); a
// line longer than LongestCatalogLine bytes is handed out as its first
// LongestCatalogLine bytes and the rest of it skipped.
#pragma once

#include <string>

// Far longer than any line a vendor writes; the drop files stop at the same length.
constexpr size_t LongestCatalogLine = 4096;

struct CatalogReader {
  int fd = -1;
  std::string name;    // the DOS name, for messages
  std::string buffer;  // bytes read ahead of the next line
  size_t next = 0;     // where the next line starts in buffer
  bool fileEnded = false;
  std::string error;  // why the pass ended early (a read error), else empty
};

// Opens a new pass at the first line (closing the reader first if it was open).
// false with a message in error when the file is missing, unreadable or not a
// regular file.
bool CatalogOpen(CatalogReader& reader, const std::string& fileName, std::string& error);
bool CatalogIsOpen(const CatalogReader& reader);
// True when no line is left: the physical end of the file, a DOS end-of-file
// mark (Ctrl-Z), or a read error. A closed reader is at its end.
bool CatalogAtEnd(CatalogReader& reader);
// The next line; false at the end (line is then empty).
bool CatalogReadLine(CatalogReader& reader, std::string& line);
void CatalogClose(CatalogReader& reader);
