// Output mirrored on the local screen and the caller's terminal (ANSI or plain).
// Arguments are by reference where the caller's variable changes.
#pragma once

#include <string>

void PrintLine(const std::string& text, int beep, int newline, int colour);
void SendRemote(const std::string& text);
void SetColor(std::string& code, int& colour);
void NewLines(int count);
void CenterText(std::string& text);
void IndentRemaining(int& result);
void ClearScreen();
void EraseLine();
void EraseToColumn(int column);
void GotoXY(int& row, int& column);
void Beep();
void PlayTune(const std::string& music, int enable);
void PrintHighlighted(const std::string& text, int avoidColour, int newline);
void TrimBoth(std::string& text);
// Carrier gone: "Carrier Dropped..." locally, local mode, door exit.
[[noreturn]] void CarrierLost();
// The kit's start-up of the local screen: the text window is rows 1-23.
void TerminalStart();
// The colour table that DoorStart copies into AnsiCodes.
const char* AnsiColorSequence(int colour);
