// Sysop chat: the banner and greeting when it starts, the closing banner, the
// credited chat minutes and the caller's limit and text given back when it ends.
#include "door/terminal/chat.h"

#include <cmath>

#include "door/dos/clock.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/time_left.h"

void ChatStart(ChatState& chat, int& lengthLimit) {
  NewLines(3);
  PrintLine("Sysop started chat at " + ClockTimeText().substr(0, 5), 0, 1, 10);
  NewLines(1);
  PrintLine("Hello, " + DoorInfo.UserName + ". This is " + DoorInfo.SysopName + ". ", 0, 0,
            15);
  chat.savedLimit = lengthLimit;
  lengthLimit = 0;
  chat.savedText = DoorInfo.InputText;
  chat.active = true;
  chat.startSecond = std::floor(ClockSeconds());
}

void ChatEnd(ChatState& chat, int& lengthLimit) {
  chat.active = false;
  NewLines(3);
  PrintLine("Sysop ended chat at " + ClockTimeText(), 0, 1, 10);
  DoorInfo.InputText.clear();
  NewLines(2);
  lengthLimit = chat.savedLimit;
  CreditChatTime(chat.startSecond);
  DoorInfo.InputText = chat.savedText;
}
