// MESSAGE.TXT, where the vendor finds the messages callers leave: each message
// is a blank line, the From and header lines, the bar, the greeting, the text
// lines and two blank lines, every line ended by CR LF. The store only appends.
#pragma once

#include <string>

#include "store/message_texts.h"

extern const std::string MessageFileName;  // "MESSAGE.TXT"

// The bytes one message adds to the file.
std::string MessageFileRecord(const MessageDraft& draft);
// Appends the message whole, in one write under the file's lock, so messages of
// nodes saving at the same moment never interleave. false with the reason in
// error when it could not be written; the file then holds what it held before.
bool AppendMessage(const MessageDraft& draft, std::string& error);
