// InputLine: one answer from the local keyboard and the caller at once. It takes
// each key through the terminal's key wait (NextKey), which before every look
// applies the time limit and the five-minute keyboard time-out and keeps the
// status rows current; it passes sysop keys on and runs the sysop chat.
#include "door/terminal/input_line.h"

#include <algorithm>
#include <cctype>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/chat.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/echo.h"
#include "door/terminal/escape_keys.h"
#include "door/terminal/keyboard_timeout.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"
#include "door/terminal/run_end.h"
#include "door/terminal/send_remote.h"
#include "door/terminal/status_line.h"
#include "door/terminal/sysop_key.h"
#include "door/terminal/text_input_filter.h"
#include "door/terminal/time_left.h"

namespace {

constexpr char Enter = 13, Backspace = 8, Escape = 27;

struct InputSession {
  InputSession(int& limit, bool text) : lengthLimit(limit), textOnly(text) {}
  int& lengthLimit;
  const bool textOnly;     // the answer goes into a file: no control bytes
  TextInputFilter filter;  // the caller's bytes, when textOnly
  TextInputFilter localFilter;  // the local keys, when textOnly
  double keyboardDeadline = 0;  // absolute door second
  std::string shownClock;       // hh:mm last drawn on the status rows
  int shownTimeLeft = 0;
  ChatState chat;
};

enum class Pass { Again, Finished, ChatEnded };

double Now() { return ClockAbsoluteSeconds(); }

void RestartKeyboardTimeout(InputSession& s) {
  s.keyboardDeadline = Now() + KeyboardTimeoutSeconds;
}

// The status rows and sysop keys leave the local colour at their own; typing
// goes on in the colour it had.
template <typename Step>
void KeepingLocalColour(Step step) {
  uint8_t attr = Video().attr;
  step();
  VideoSetAttribute(attr);
}

// Typing is echoed in colour 11 on both screens.
void SetEchoColour() {
  std::string code;
  int echoColour = 11;
  SetColor(code, echoColour);
  SendRemote(code);
}

// The prompt (its own line in mode 1), the echo colour, and the text typed so far.
void ShowPrompt(const std::string& prompt, int mode, int colour) {
  PrintLine(prompt, 0, 0, colour);
  if (mode == 1) NewLines(1);
  SetEchoColour();
  PrintLine(TextBytesOf(DoorInfo.InputText), 0, 0, 11);
}

// A warning is printed in light red; the answer goes on in the echo colour.
void CheckTime() {
  const int left = RefreshTimeLeft();
  const float stage = DoorInfo.TimeWarningStage;
  TimeWarnings(left);
  if (DoorInfo.TimeWarningStage != stage) SetEchoColour();
}

void CheckKeyboardTimeout(const InputSession& s) {
  if (Now() < s.keyboardDeadline) return;
  EndRunAtKeyboardTimeout();
}

void RedrawStatusWhenChanged(InputSession& s) {
  std::string clock = ClockTimeText().substr(0, 5);
  int left = static_cast<int>(DoorInfo.TimeLeft);
  if (clock == s.shownClock && left == s.shownTimeLeft) return;
  s.shownClock = clock;
  s.shownTimeLeft = left;
  KeepingLocalColour([] { StatusLine(); });
}

Pass Finish(InputSession& s) {
  if (s.chat.active) {  // Enter only ends a chat line
    DoorInfo.InputText.clear();
    NewLines(1);
    return Pass::Again;
  }
  std::string& text = DoorInfo.InputText;
  if (DoorInfo.UpperCaseInput == 1 && !text.empty()) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
      return static_cast<char>(c < 128 ? std::toupper(c) : c);
    });
  }
  if (DoorInfo.NoNewlineAfterInput == 0) {
    NewLines(1);
  } else {
    DoorInfo.NoNewlineAfterInput = 0;
  }
  return Pass::Finished;
}

// The answer keeps the control bytes and sequences typed into it, but the
// screens show its text only (TextBytesOf): a control byte is never echoed, and
// erasing one erases nothing on either screen.
void EraseTypedChar(std::string& text) {
  if (text.empty()) return;
  const uint8_t last = static_cast<uint8_t>(text.back());
  if (IsTextAfter(text.substr(0, text.size() - 1), last)) {
    EraseLastChar(text);
  } else {
    text.pop_back();
  }
}

// A typed character from either side; chatColour is the colour of that side
// while chatting.
Pass TakeCharacter(InputSession& s, const std::string& key, int chatColour) {
  std::string& text = DoorInfo.InputText;
  if (key[0] == Enter) return Finish(s);
  if (key[0] == Backspace) {
    EraseTypedChar(text);
    return Pass::Again;
  }
  if (s.lengthLimit == -1) {
    text = key;
    if (IsTextAfter("", static_cast<uint8_t>(key[0]))) EchoChar(key);
    return Finish(s);
  }
  if (s.lengthLimit > 0 && static_cast<int>(text.size()) >= s.lengthLimit) return Pass::Again;
  const bool shown = IsTextAfter(text, static_cast<uint8_t>(key[0]));
  text += key;
  RestartKeyboardTimeout(s);
  if (!shown) return Pass::Again;
  if (s.chat.active) {
    SetColor(DoorInfo.HighlightCode, chatColour);
    SendRemote(DoorInfo.HighlightCode);
  }
  EchoChar(key);
  return Pass::Again;
}

// A cursor or function key of the caller's terminal is never text: dropped, or,
// where one key is the whole answer, that key as a lone Escape, not echoed.
// A lone Escape is taken as any character is (kept, but as a control not shown).
Pass TakeRemoteEscape(InputSession& s) {
  const std::string escape(1, Escape);
  if (ReadRemoteSequence() == SequenceKey::None) return TakeCharacter(s, escape, 11);
  if (s.lengthLimit != -1 || s.chat.active) return Pass::Again;
  DoorInfo.InputText = escape;
  return Finish(s);
}

// An answer for a file takes text and editing keys only; the rest (control
// bytes, whole escape sequences) is neither stored nor echoed. Each side has
// its filter, so a key of one side never ends the other's sequence.
Pass TakeFilteredText(InputSession& s, TextInputFilter& filter, const std::string& character,
                      int chatColour) {
  switch (FilterTextByte(filter, static_cast<uint8_t>(character[0]))) {
    case TextByte::Text:
      return TakeCharacter(s, character, chatColour);
    case TextByte::Enter:
      return TakeCharacter(s, std::string(1, Enter), chatColour);
    case TextByte::Backspace:
      return TakeCharacter(s, std::string(1, Backspace), chatColour);
    case TextByte::Control:
    case TextByte::Dropped:
      break;
  }
  return Pass::Again;
}

Pass TakeLocalKey(InputSession& s, const std::string& key) {
  if (key[0] == '\0') {
    if (key.size() > 1 && key[1] == ScanF10 && !s.chat.active) {
      ChatStart(s.chat, s.lengthLimit);
    } else {
      KeepingLocalColour([&key] { SysopKey(key); });
    }
    return Pass::Again;
  }
  if (key[0] == Escape && s.chat.active) {
    ChatEnd(s.chat, s.lengthLimit);
    return Pass::ChatEnded;
  }
  if (s.textOnly && !s.chat.active) return TakeFilteredText(s, s.localFilter, key, 10);
  return TakeCharacter(s, key, 10);
}

// Before each look for a key: the time limit, the keyboard time-out, a chat
// line that reached column 80 begun anew, the status rows kept current.
void BeforeEachLook(InputSession& s) {
  CheckTime();
  CheckKeyboardTimeout(s);
  if (s.chat.active && VideoCursorColumn() == ScreenColumns) {
    DoorInfo.InputText.clear();
    NewLines(1);
  }
  RedrawStatusWhenChanged(s);
}

Pass TakeCallerKey(InputSession& s, const std::string& character) {
  if (s.textOnly && !s.chat.active) return TakeFilteredText(s, s.filter, character, 11);
  if (character == "\x1b") return TakeRemoteEscape(s);
  return TakeCharacter(s, character, 11);
}

// One key from either side, waiting until the keyboard time-out at the latest.
Pass OnePass(InputSession& s) {
  const KeyPress key = NextKey(s.keyboardDeadline, [&s] { BeforeEachLook(s); });
  switch (key.from) {
    case KeySide::Local:
      return TakeLocalKey(s, key.text);
    case KeySide::Remote:
      return TakeCallerKey(s, key.text);
    case KeySide::None:
      break;  // the time-out: the next look ends the run
  }
  return Pass::Again;
}

}  // namespace

namespace {

void RunInputLine(const std::string& promptText, int mode, int& lengthLimit, int colour,
                  bool textOnly) {
  const std::string prompt = promptText;  // the caller may pass InputText itself
  InputSession s(lengthLimit, textOnly);
  RestartKeyboardTimeout(s);
  if (mode == 5) {
    ChatStart(s.chat, lengthLimit);
  } else {
    DoorInfo.InputText.clear();
    ShowPrompt(prompt, mode, colour);
  }
  for (;;) {
    switch (OnePass(s)) {
      case Pass::Again:
        break;
      case Pass::Finished:
        return;
      case Pass::ChatEnded:
        if (mode == 5) return;
        ShowPrompt(prompt, mode, colour);
        break;
    }
  }
}

}  // namespace

void InputLine(const std::string& prompt, int mode, int& lengthLimit, int colour) {
  RunInputLine(prompt, mode, lengthLimit, colour, false);
}

void InputTextLine(const std::string& prompt, int mode, int& lengthLimit, int colour) {
  RunInputLine(prompt, mode, lengthLimit, colour, true);
}

std::string ShownAnswer(const std::string& answer) { return TextBytesOf(answer); }
