// What a console back-end does for the console front (console.cpp): draw the
// virtual screen, give the keys typed, and put the host terminal back. One file
// per back-end: console_curses.cpp (the only code that knows ncurses) and
// console_none.cpp (head-less).
#pragma once

#include <memory>
#include <string>

#include "door/dos/video.h"

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual bool Headless() const = 0;
  virtual void Draw(const VideoState& screen) = 0;
  virtual std::string ReadKey() = 0;  // "" when none
  virtual int InputFd() const = 0;    // -1 when there are no keys
  // The terminal hung up or reads end of file: it will never give a key again.
  virtual bool Gone() const { return false; }
  // The terminal is too small to show the screen: it shows why instead.
  virtual bool TooSmall() const { return false; }
  virtual void Stop() = 0;            // terminal restored, last screen left visible
  virtual void RestoreAfterCrash() = 0;  // async-signal-safe calls only
  virtual void ReportFailure(const std::string& text) = 0;
  virtual void Bell() = 0;  // the terminal's bell, or a flash where it has none
};

// The head-less console: draws nothing, gives no keys.
std::unique_ptr<ConsoleBackend> MakeHeadlessConsole();
// The ncurses console on the terminal device; empty and a reason when it cannot start.
std::unique_ptr<ConsoleBackend> MakeCursesConsole(const std::string& device, std::string& error);
