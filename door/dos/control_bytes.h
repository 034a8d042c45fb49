// Control bytes (00h-1Fh and 7Fh) in text from outside the door: a drop file's
// fields, a path from the configuration or the command line, a reason from the
// system, a command's output. None of them may reach a file, a screen, standard
// error or the log as a control byte; the CP437 letters 80h-FFh are text and stay.
#pragma once

#include <string>

// True for the bytes 00h-1Fh and 7Fh.
bool IsControlByte(unsigned char byte);
// Each control byte of text becomes a blank, in place: a field keeps its width
// (a fixed-size record keeps its layout) and a name stays readable.
void BlankControlBytes(std::string& text);
// The text as a message may quote it: each control byte shown as a caret and
// its letter (ESC as ^[, BEL as ^G, NUL as ^@, DEL as ^?), so that the sysop
// sees which byte a path or a reason held, and no byte acts on a terminal.
std::string VisibleControlBytes(const std::string& text);
