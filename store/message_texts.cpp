// The head lines of a message to the vendor. The header's run of blanks keeps
// "Message Subject : " and the subject flush with column 78 for any subject of
// 1 to 20 characters.
#include "store/message_texts.h"

#include <algorithm>
#include <cmath>

#include "door/terminal/door_info.h"

namespace {

constexpr int HeaderRunWithSubject = 28;
constexpr int HeaderRunBeforeSubject = 23;

std::string WithoutLeadingBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The node as decimal text with its sign place: a blank before a positive number.
std::string NodeText() {
  long node = std::lround(DoorInfo.NodeNumber);
  return std::string(1, node < 0 ? '-' : ' ').append(std::to_string(std::labs(node)));
}

}  // namespace

const std::string BarLine = std::string(21, '\xcd') + "< Type End And Press Enter To Quit >" +
                            std::string(21, '\xcd');

std::string FromLine() {
  return std::string("From : ")
      .append(WithoutLeadingBlanks(DoorInfo.UserName))
      .append(", Calling ")
      .append(DoorInfo.BbsName)
      .append(" Node ")
      .append(NodeText());
}

std::string ToLine() { return "To: " + DoorInfo.SysopName + ", Vorlane Store"; }

std::string HeaderLine(const MessageDraft& draft) {
  int run = HeaderRunBeforeSubject;
  if (draft.SubjectGiven)
    run = std::max(HeaderRunWithSubject - static_cast<int>(draft.SubjectText.size()), 1);
  return "Sent On: " + draft.SentDate + " At: " + draft.SentTime + std::string(run, ' ') +
         "Message Subject : " + draft.SubjectText;
}

std::string DearLine() { return "Dear " + DoorInfo.SysopFirstName + ","; }
