// The message screens: subject, text lines, the decision, and the save. The
// states run Subject -> Text -> Deciding -> Saving or back to Subject ("R");
// each round starts from an empty draft, so nothing of a dropped message stays.
#include "store/enter_message.h"

#include <cctype>

#include "door/dos/clock.h"
#include "door/dos/control_bytes.h"
#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/highlight.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/message_file.h"
#include "store/message_texts.h"

namespace {

enum class Decision { MainMenu, StartOver, Save };

std::string UpperCased(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 128) c = static_cast<char>(std::toupper(c));
  return text;
}

using AskFunction = std::string (*)(const std::string&, int, int);

// Answers until one is not empty; the kit puts each new prompt on a new line.
std::string AskUntilAnswered(AskFunction ask, const std::string& prompt, int lengthLimit) {
  for (;;) {
    std::string answer = ask(prompt, lengthLimit, 10);
    if (!answer.empty()) return answer;
  }
}

void AskSubject(MessageDraft& draft) {
  ClearScreen();
  NewLines(1);
  draft.SentTime = ClockTimeText();
  draft.SentDate = ClockDateText();
  PrintLine(FromLine(), 0, 1, 12);
  PrintLine(ToLine(), 0, 1, 15);
  PrintLine(HeaderLine(draft), 0, 1, 9);
  NewLines(2);
  // The subject and the lines go into MESSAGE.TXT, which the vendor reads on a
  // terminal: they take no control byte or escape sequence of the caller's.
  draft.SubjectText = AskUntilAnswered(
      AskTextLine, "Please Enter Subject For Message You Are Sending: ", SubjectLengthLimit);
  draft.SubjectGiven = true;
  draft.SentDate = ClockDateText();
}

void ShowMessageHead(const MessageDraft& draft) {
  ClearScreen();
  NewLines(1);
  PrintLine(FromLine(), 0, 1, 12);
  PrintLine(ToLine(), 0, 1, 15);
  PrintHighlighted(HeaderLine(draft), 10, 1);
  PrintLine(BarLine, 0, 1, 15);
  PrintLine(DearLine(), 0, 1, 10);
  PrintLine("Enter Your Message Now, Type End To Quit!", 0, 0, 12);
  Delay(3);
  EraseLine();
}

// Lines 1> to 15>; End in any letter case ends the text and is not part of it.
void TypeMessageLines(MessageDraft& draft) {
  for (int number = 1; number <= MessageLineCount; ++number) {
    std::string line = AskTextLine(std::to_string(number) + ">", MessageLineLengthLimit, 10);
    if (UpperCased(line) == "END") return;
    draft.MessageLines.push_back(line);
  }
}

Decision AskDecision() {
  std::string key = UpperCased(AskUntilAnswered(
      AskLine, "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!",
      -1));
  if (key == "Q") return Decision::MainMenu;
  if (key == "R") return Decision::StartOver;
  return Decision::Save;  // S, and any other key
}

// A message that could not be written is said so on both screens, with the
// reason; the file keeps what it held (the append takes back a partial write).
// The text stays until the main menu clears it.
void ShowNotSaved(const std::string& error) {
  LogDoorEvent("Message not saved: " + error);
  ClearScreen();
  NewLines(9);
  PrintCentred("Sorry, Your Message Could Not Be Saved!", 12);
  PrintCentred(VisibleControlBytes(error), 12, 0);
  Delay(3);
}

void SaveMessage(const MessageDraft& draft) {
  // Written whole before anything is shown, so a carrier lost on the saving
  // screen cannot lose the message.
  std::string error;
  if (!AppendMessage(draft, error)) {
    ShowNotSaved(error);
    return;
  }
  ClearScreen();
  NewLines(9);
  PrintCentred("Saving Your Message Now!", 12, 0);
  Delay(2);
  ClearScreen();
}

}  // namespace

void EnterMessage() {
  for (;;) {
    MessageDraft draft;
    AskSubject(draft);
    ShowMessageHead(draft);
    TypeMessageLines(draft);
    switch (AskDecision()) {
      case Decision::MainMenu:
        return;
      case Decision::StartOver:
        continue;
      case Decision::Save:
        SaveMessage(draft);
        return;
    }
  }
}
