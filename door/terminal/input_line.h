// Line input from the local keyboard and the caller at once, with the keyboard
// time-out, the status rows kept current, sysop keys and sysop chat.
#pragma once

#include <string>

// Reads an answer into InputText after showing prompt in colour: mode 1 puts
// the answer on the next line, mode 5 is the sysop chat alone; lengthLimit caps
// the answer (0 none, -1 one key that is the whole answer). The answer keeps
// every byte typed; the echo on both screens is its text only (ShownAnswer).
void InputLine(const std::string& prompt, int mode, int& lengthLimit, int colour);
// InputLine for an answer that goes into a file: the caller's control bytes and
// escape sequences (however slowly typed) and the sysop's control keys are
// neither stored nor echoed; CP437 letters and glyphs stay. Chat is as ever.
void InputTextLine(const std::string& prompt, int mode, int& lengthLimit, int colour);
// An answer as InputLine showed it: its text, without the control bytes and
// escape sequences the answer keeps. Texts that quote an answer back use it.
std::string ShownAnswer(const std::string& answer);
