// The record layout of a message in MESSAGE.TXT and its append. Several nodes of
// one BBS share the file, so the record goes out as one locked write (which also
// takes back a part written before a full disk stopped it).
#include "store/message_file.h"

#include "door/dos/dos_files_append.h"

const std::string MessageFileName = "MESSAGE.TXT";

namespace {

void AddLine(std::string& record, const std::string& line) { record += line + "\r\n"; }

}  // namespace

std::string MessageFileRecord(const MessageDraft& draft) {
  std::string record;
  AddLine(record, " ");
  AddLine(record, FromLine());
  AddLine(record, HeaderLine(draft));
  AddLine(record, BarLine);
  AddLine(record, DearLine());
  for (const std::string& line : draft.MessageLines) AddLine(record, line);
  AddLine(record, " ");
  AddLine(record, " ");
  return record;
}

bool AppendMessage(const MessageDraft& draft, std::string& error) {
  return DosAppendFile(MessageFileName, MessageFileRecord(draft), error);
}
