// Line input from the local keyboard and the caller at once, with the keyboard
// time-out, the status rows kept current, sysop keys and sysop chat.
#pragma once

#include <string>

extern const std::string KeyboardExpiredText;
// Five minutes without a key: the notice, the door log's line and the run's end.
[[noreturn]] void EndRunAtKeyboardTimeout();

void InputLine(const std::string& prompt, int mode, int& lengthLimit, int colour);
// InputLine for an answer that goes into a file: the caller's control bytes and
// escape sequences (however slowly typed) and the sysop's control keys are
// neither stored nor echoed; CP437 letters and glyphs stay. Chat is as ever.
void InputTextLine(const std::string& prompt, int mode, int& lengthLimit, int colour);
void PollLocalKey(int& got, std::string& key);
void EchoChar(const std::string& character);
void EraseLastChar(std::string& text);
