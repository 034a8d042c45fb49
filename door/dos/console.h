// Console back-ends: draw the virtual screen on the host terminal (ncursesw) or
// nothing (head-less). DOOR_CONSOLE (or --console) = tty | none chooses; tty is
// the default when the controlling terminal is usable and is not the caller's line.
#pragma once

#include <string>

#include "door/line/line_setting.h"

enum class ConsoleChoice { Default, Tty, None };
struct ConsoleSetting {
  ConsoleChoice choice = ConsoleChoice::Default;
  std::string error;  // why the setting given is neither tty nor none ("" when it is)
};
// "tty", "none", or "" for the default; false for anything else.
bool ReadConsoleChoice(const std::string& text, ConsoleChoice& choice);

// From the console setting and the callers' lines (a console on the caller's
// terminal would read his keys).
void ConsoleStart(const ConsoleSetting& setting, const LineSetting& com1, const LineSetting& com2);
// false, and the reason, when the setting was neither tty nor none (nor unset).
bool ConsoleSettingValid(std::string& error);
void ConsoleStop();              // host terminal restored, last screen left visible
void ConsoleRefresh();           // draw now (the door waits or time passed)
void ConsoleOutputHappened();    // bounded-rate redraw during long output
bool ConsoleIsHeadless();        // no screen and no keys
int ConsoleInputFd();            // descriptor to wait on for keys, -1 when none
// The next key typed at the console, as the keyboard gives it ("" when none).
std::string ConsoleReadKey();
// The local bell (a page, a tune): the sysop's terminal rings or flashes.
void ConsoleBell();
// The sysop's terminal went away (hung up, or at end of file) while the door ran:
// the door goes on head-less from then on.
inline bool ConsoleGone();
// A key (Ctrl-C as well) was pressed while the terminal was too small to show
// the screen and said so: the sysop ends the door.
inline bool ConsoleEndRequested();
// From a crash signal: put the host terminal back with async-signal-safe calls.
void ConsoleRestoreAfterCrash();
// A start-up failure the caller has written on the screen: the screen is shown at
// once, and the text goes to standard error as well when head-less.
void ConsoleReportFailure(const std::string& text);

// The two flags above are asked before and after every character sent.
namespace console_detail {
extern bool gone;
extern bool endRequested;
}  // namespace console_detail
inline bool ConsoleGone() { return console_detail::gone; }
inline bool ConsoleEndRequested() { return console_detail::endRequested; }
