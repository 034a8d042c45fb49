// Output mirrored on the local screen and the caller's terminal (ANSI or plain).
// Arguments are by reference where the caller's variable changes.
#pragma once

#include <string>

// Shows text locally (unless RemoteOnly) and sends it, in colour (-5 keeps the
// current one) after the time check of a line; beep 1 rings the caller's bell,
// newline 1 ends the line.
void PrintLine(const std::string& text, int beep, int newline, int colour);
// Makes colour (0 means 7) the local colour and puts its ANSI sequence in code
// (empty for a plain caller); -5 and numbers outside 0-15 change nothing.
void SetColor(std::string& code, int& colour);
// Ends count lines on both screens.
void NewLines(int count);
// Trims text's blanks and sets Indent so that the next PrintLine centres it.
void CenterText(std::string& text);
// The blanks from the cursor up to Indent (0 when the cursor is past it).
void IndentRemaining(int& result);
// Clears the local text area and the caller's screen, then redraws the status rows.
void ClearScreen();
// Erases the current line back to column 1 on both screens.
void EraseLine();
// Erases backwards on both screens until the cursor stands at column.
void EraseToColumn(int column);
// Puts the cursor at row and column for an ANSI caller (a plain caller gets
// nothing); the local cursor stays inside rows 1-23 and columns 1-80.
void GotoXY(int& row, int& column);
// Rings the caller's bell; the local speaker stays silent.
void Beep();
// Sends ESC [ music form feed to an ANSI caller when enable is not 0, with the
// local bell while the page bell is on.
void PlayTune(const std::string& music, int enable);
