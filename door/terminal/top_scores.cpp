// TopScores: the caller's score stored in a file of 43-byte records (name 25,
// score as an IEEE double little-endian, date mm-dd-yyyy), then the table listed
// best first. The file stays locked for the whole operation so that two nodes
// never interleave their updates, and a write that fails (also only at the sync
// or the close, as a full network file system reports it) is taken back under
// that lock. Only the caller's own record is ever written;
// a file of more than 100 records lists its 100 best, and bytes after the last
// whole record stay as they are unless the caller's new record takes their place.
#include "door/terminal/top_scores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "door/dos/clock.h"
#include "door/dos/dos_files_create.h"
#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/number_text.h"
#include "door/terminal/output.h"

namespace {

struct ScoreRecord {
  std::string name;  // ScoreNameSize characters
  double score = 0;
  std::string date;  // ScoreDateSize characters
};

std::string FitTo(const std::string& text, std::size_t width) {
  std::string fitted = text.substr(0, width);
  fitted.resize(width, ' ');
  return fitted;
}

std::string Trimmed(std::string text) {
  TrimBoth(text);
  return text;
}

std::string EncodeRecord(const ScoreRecord& record) {
  std::string bytes(ScoreRecordSize, ' ');
  bytes.replace(ScoreNameOffset, ScoreNameSize, FitTo(record.name, ScoreNameSize));
  auto bits = std::bit_cast<std::uint64_t>(record.score);
  for (int i = 0; i < 8; ++i)
    bytes[ScoreValueOffset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  bytes.replace(ScoreDateOffset, ScoreDateSize, FitTo(record.date, ScoreDateSize));
  return bytes;
}

ScoreRecord DecodeRecord(const char* bytes) {
  ScoreRecord record;
  record.name.assign(bytes + ScoreNameOffset, ScoreNameSize);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[ScoreValueOffset + i]))
            << (8 * i);
  record.score = std::bit_cast<double>(bits);
  record.date.assign(bytes + ScoreDateOffset, ScoreDateSize);
  return record;
}

bool ReadRecordAt(int fd, off_t index, ScoreRecord& record) {
  char bytes[ScoreRecordSize];
  std::size_t done = 0;
  while (done < sizeof bytes) {
    ssize_t got = pread(fd, bytes + done, sizeof bytes - done,
                        index * ScoreRecordSize + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  record = DecodeRecord(bytes);
  return true;
}

// The file's bytes where a record at offset goes: fewer than a record's at the
// end of the file, none past it.
std::string BytesAt(int fd, off_t offset) {
  std::string bytes(ScoreRecordSize, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done,
                        offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

bool WriteRecordAt(int fd, off_t index, const ScoreRecord& record) {
  const std::string bytes = EncodeRecord(record);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = pwrite(fd, bytes.data() + done, bytes.size() - done,
                         index * ScoreRecordSize + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The caller's record: the first whose name matches, else one after the last.
// A name longer than the field is compared as the field holds it, or a long name
// would never find its own record and add one on every call.
off_t FindCaller(int fd, off_t count) {
  const std::string wanted = Trimmed(FitTo(DoorInfo.UserName, ScoreNameSize));
  ScoreRecord record;
  for (off_t index = 0; index < count; ++index) {
    if (!ReadRecordAt(fd, index, record)) break;
    if (Trimmed(record.name) == wanted) return index;
  }
  return count;
}

// A damaged score (not a number) ranks below every other when the table is cut.
double RankOf(const ScoreRecord& record) {
  return std::isnan(record.score) ? -std::numeric_limits<double>::infinity() : record.score;
}

// The best ScoreTableLimit records in file order; among equal scores at the cut
// the earlier records stay.
std::vector<ScoreRecord> TableRecords(int fd, off_t count) {
  std::vector<ScoreRecord> table;
  ScoreRecord record;
  for (off_t index = 0; index < count; ++index) {
    if (!ReadRecordAt(fd, index, record)) break;
    table.push_back(record);
    if (table.size() <= static_cast<std::size_t>(ScoreTableLimit)) continue;
    std::size_t lowest = table.size() - 1;
    for (std::size_t i = table.size(); i-- > 0;)
      if (RankOf(table[i]) < RankOf(table[lowest])) lowest = i;
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(lowest));
  }
  return table;
}

// Neighbour exchanges, count passes: the highest score first, ties in file order.
void SortByScore(std::vector<ScoreRecord>& table) {
  if (table.size() <= 1) return;
  for (std::size_t pass = 0; pass < table.size(); ++pass)
    for (std::size_t i = 0; i + 1 < table.size(); ++i)
      if (table[i + 1].score > table[i].score) std::swap(table[i], table[i + 1]);
}

std::string ScoreText(double score) {
  std::string text = NumberText(score);
  text.pop_back();  // the sign place stays, the trailing blank goes
  return text;
}

void ListTable(const std::vector<ScoreRecord>& table) {
  for (const ScoreRecord& record : table) {
    DoorInfo.Indent = 15;
    PrintLine(record.name + "   " + ScoreText(record.score), 0, 1, 11);
  }
}

void ReportScoreFailure(const std::string& error) { PrintLine(error, 0, 1, 12); }

}  // namespace

void TopScores(double& score, std::string& fileName) {
  UniqueFd file(-1);
  bool created = false;
  std::string error;
  if (!OpenOrCreateRegularFile(fileName, O_RDWR, file, created, error)) {
    ReportScoreFailure(error);
    return;
  }
  struct stat st;
  if (!LockWholeFile(file.fd, F_WRLCK, fileName, error)) {
    ReportScoreFailure(error);
    return;
  }
  if (fstat(file.fd, &st) != 0) {  // the length under the lock
    ReportScoreFailure(FileError(fileName, "cannot examine the score file"));
    return;
  }
  off_t count = st.st_size / ScoreRecordSize;
  const off_t caller = FindCaller(file.fd, count);
  const ScoreRecord own{DoorInfo.UserName, score, ClockDateText()};
  const std::string old = BytesAt(file.fd, caller * ScoreRecordSize);
  if (!WriteRecordAt(file.fd, caller, own) || !CommitWrites(file.fd)) {
    ReportScoreFailure(FileError(fileName, "cannot write the score"));
    // Still under the lock: the bytes under the record go back and the file to
    // its old length, so a new record leaves no part of itself behind.
    (void)!pwrite(file.fd, old.data(), old.size(), caller * ScoreRecordSize);
    (void)!ftruncate(file.fd, st.st_size);
    (void)!fsync(file.fd);
    return;
  }
  if (caller == count) ++count;
  std::vector<ScoreRecord> table = TableRecords(file.fd, count);
  SortByScore(table);
  ListTable(table);
}
