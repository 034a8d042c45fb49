// Catalogue passes: a descriptor and a read-ahead buffer per pass, so a search
// through a catalogue of any size keeps the same small memory.
#include "store/catalog_reader.h"

#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t ReadChunk = 65536;
constexpr char DosEndOfFile = '\x1a';

// Reads more of the file behind what is buffered; false when nothing more came.
bool FillBuffer(CatalogReader& reader) {
  if (reader.fileEnded) return false;
  if (reader.next > 0) {
    reader.buffer.erase(0, reader.next);
    reader.next = 0;
  }
  size_t had = reader.buffer.size();
  reader.buffer.resize(had + ReadChunk);
  ssize_t got;
  do {
    got = read(reader.fd, reader.buffer.data() + had, ReadChunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    reader.buffer.resize(had);
    reader.fileEnded = true;
    if (got < 0) reader.error = FileError(reader.name, "cannot read");
    return false;
  }
  reader.buffer.resize(had + static_cast<size_t>(got));
  return true;
}

// The first line feed or Ctrl-Z at or after from. Two plain byte searches: a
// search for either byte of a set goes byte by byte, several times slower on a
// long catalogue.
size_t FindLineEnd(const std::string& buffer, size_t from) {
  if (from >= buffer.size()) return std::string::npos;
  const char* start = buffer.data() + from;
  size_t length = buffer.size() - from;
  const void* lineFeed = std::memchr(start, '\n', length);
  size_t span = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - start)
                         : length;
  const void* endMark = std::memchr(start, DosEndOfFile, span);
  if (endMark) return from + static_cast<size_t>(static_cast<const char*>(endMark) - start);
  return lineFeed ? from + span : std::string::npos;
}

// A line ending at end is at most LongestCatalogLine bytes without its CR.
bool FitsOneLine(const CatalogReader& reader, size_t end) {
  size_t length = end - reader.next;
  if (length > 0 && reader.buffer[end - 1] == '\r') --length;
  return length <= LongestCatalogLine;
}

// Skips the rest of a line too long to take: reads on, holding no more than one
// chunk, to the line end (which is passed) or a Ctrl-Z (which stays, as the end).
void SkipRestOfLine(CatalogReader& reader) {
  for (;;) {
    size_t end = FindLineEnd(reader.buffer, reader.next);
    if (end != std::string::npos) {
      reader.next = reader.buffer[end] == '\n' ? end + 1 : end;
      return;
    }
    reader.next = reader.buffer.size();
    if (!FillBuffer(reader)) return;
  }
}

}  // namespace

bool CatalogOpen(CatalogReader& reader, const std::string& fileName, std::string& error) {
  CatalogClose(reader);
  reader.name = fileName;
  UniqueFd file(-1);
  struct stat st;
  if (!OpenRegularFile(fileName, O_RDONLY, file, st, error)) return false;
  reader.fd = file.fd;
  file.fd = -1;
  return true;
}

bool CatalogIsOpen(const CatalogReader& reader) { return reader.fd >= 0; }

bool CatalogAtEnd(CatalogReader& reader) {
  if (!CatalogIsOpen(reader)) return true;
  if (reader.next >= reader.buffer.size() && !FillBuffer(reader)) return true;
  return reader.buffer[reader.next] == DosEndOfFile;
}

bool CatalogReadLine(CatalogReader& reader, std::string& line) {
  line.clear();
  if (CatalogAtEnd(reader)) return false;
  size_t searchFrom = reader.next;
  for (;;) {
    size_t end = FindLineEnd(reader.buffer, searchFrom);
    if (end != std::string::npos && FitsOneLine(reader, end)) {
      line.assign(reader.buffer, reader.next, end - reader.next);
      // A Ctrl-Z ends the file: leave it in place so the reader stays at its end.
      reader.next = reader.buffer[end] == '\n' ? end + 1 : end;
      break;
    }
    if (end != std::string::npos || reader.buffer.size() - reader.next > LongestCatalogLine) {
      // Longer than any catalogue line: its head is the line, the rest is skipped,
      // so a file of any shape reads in the same small memory.
      line.assign(reader.buffer, reader.next, LongestCatalogLine);
      reader.next += LongestCatalogLine;
      SkipRestOfLine(reader);
      return true;
    }
    searchFrom = reader.buffer.size() - reader.next;  // FillBuffer moves it to the front
    if (!FillBuffer(reader)) {  // the last line has no line end
      line.assign(reader.buffer, reader.next, std::string::npos);
      reader.next = reader.buffer.size();
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void CatalogClose(CatalogReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader.fd = -1;
  reader.buffer.clear();
  reader.next = 0;
  reader.fileEnded = false;
  reader.error.clear();
}
