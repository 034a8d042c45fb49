// The kit's side of the local screen: rows 1-23 are the text area, rows 24-25
// belong to the status rows. Text goes through the video services only.
#pragma once

#include <string>

constexpr int TextAreaTop = 1, TextAreaBottom = 23;

// The kit's start-up of the local screen: the text window is rows 1-23.
void TerminalStart();
// Makes rows 1-23 the scrolling window when nothing has set one yet.
void EnsureTextWindow();
// Text at the cursor in the current colour, without a line end.
void ShowLocal(const std::string& text);
// Text on the local screen only, in colour, without a line end: what is the
// sysop's to read and not the caller's (a reason from the system), its control
// bytes shown as text.
void ShowLocalInColour(const std::string& text, int colour);
// A line end on the local screen.
void LocalNewLine();
