// The sysop chat that runs inside one InputLine call: its state and the two
// steps that open and close it. The caller's length limit is lifted for the
// chat and given back, together with the text typed before it.
#pragma once

#include <string>

struct ChatState {
  bool active = false;
  double startSecond = 0;  // whole seconds since midnight
  int savedLimit = 0;
  std::string savedText;
};

// The chat's banner and greeting; the caller's length limit is lifted and the
// text typed so far kept.
void ChatStart(ChatState& chat, int& lengthLimit);
// The closing banner; the chat's minutes are credited, the limit and text given back.
void ChatEnd(ChatState& chat, int& lengthLimit);
