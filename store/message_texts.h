// The texts of one message to the vendor: the lines that head it on the screen
// and in MESSAGE.TXT, built from the door record and the clock, and the draft
// the caller fills in (subject, time sent, text lines).
#pragma once

#include <string>
#include <vector>

// One message as it is being written; each message starts from a fresh one.
struct MessageDraft {
  std::string SubjectText = "None";
  bool SubjectGiven = false;  // "None" before a subject and a subject NONE differ
  std::string SentTime;       // hh:mm:ss, taken when the message screen is first drawn
  std::string SentDate;       // mm-dd-yyyy, taken then and again once the subject is in
  std::vector<std::string> MessageLines;
};

constexpr int SubjectLengthLimit = 20;
constexpr int MessageLineLengthLimit = 75;
constexpr int MessageLineCount = 15;

// "From : NAME, Calling BBS Node  1"
std::string FromLine();
// "To: SYSOP, Vorlane Store"
std::string ToLine();
// "Sent On: mm-dd-yyyy At: hh:mm:ss" + blanks + "Message Subject : " + subject: 78
// characters with a subject, 77 with "None" before one is given. The date is
// taken now.
std::string HeaderLine(const MessageDraft& draft);
// 21 double lines, the reminder how to end, 21 double lines.
extern const std::string BarLine;
// "Dear FIRSTNAME,"
std::string DearLine();
