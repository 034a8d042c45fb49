// Reading a text file for the file viewer: a descriptor and a 4 KiB buffer.
#include "door/dos/dos_files_io.h"
#include "door/terminal/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char DosEndOfFile = '\x1a';

bool Fill(TextFile& file) {
  if (file.ended || file.fd < 0) return false;
  ssize_t got;
  do {
    got = read(file.fd, file.buffer, sizeof file.buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    file.ended = true;
    return false;
  }
  file.next = 0;
  file.filled = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

bool TextFileOpen(TextFile& file, const std::string& dosName) {
  TextFileClose(file);
  UniqueFd opened(-1);
  struct stat st;
  std::string error;  // the viewer's callers show their own not-found text
  if (!OpenRegularFile(dosName, O_RDONLY, opened, st, error)) return false;
  file.fd = opened.fd;
  opened.fd = -1;
  return true;
}

bool TextFilePeek(TextFile& file, char& c) {
  if (file.next >= file.filled && !Fill(file)) return false;
  if (file.buffer[file.next] == DosEndOfFile) return false;
  c = file.buffer[file.next];
  return true;
}

bool TextFileNext(TextFile& file, char& c) {
  if (!TextFilePeek(file, c)) return false;
  ++file.next;
  return true;
}

bool TextFileAtEnd(TextFile& file) {
  char c;
  return !TextFilePeek(file, c);
}

void TextFileClose(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.next = file.filled = 0;
  file.ended = false;
}
