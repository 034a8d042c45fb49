// Terminal settings of a host line: the raw mode every tty line runs in, and the
// speed and framing a real serial device takes from the UART's divisor latch and
// line-control register. The descriptor's settings as found are kept so that
// closing the line leaves the terminal as it was, and a copy of them is kept
// where a crash handler can reach it without a lock.
#pragma once

#include <termios.h>

#include <cstdint>

// Nearest standard speed for 115200 / divisor; divisor 0 has no speed (false).
bool SpeedForDivisor(uint16_t divisor, speed_t& speed, long& bitsPerSecond);

// Data bits, stop bits and parity of a line-control value into c_cflag.
void ApplyLineControl(uint8_t lineControl, termios& settings);

// No echo, no line editing, no signals, no translation either way.
void MakeRawMode(termios& settings);

// Settings and file status flags of one descriptor as they were before the
// line changed them.
struct SavedTerminal {
  int fd = -1;
  bool isTerminal = false;
  termios settings{};
  int statusFlags = -1;
  int crashSlot = -1;       // where the crash copy is kept; -1 when there was no room
  uint64_t crashOrder = 0;  // which take-over holds that slot
};

// Records fd's settings, then makes it non-blocking and (when a tty) raw.
// False with errno set when the descriptor refuses.
bool TakeOverDescriptor(int fd, SavedTerminal& saved);
void RestoreDescriptor(const SavedTerminal& saved);

// For a crash signal's handler: puts back the settings and file status flags of
// every descriptor taken over and not yet restored, the latest first. Only
// async-signal-safe calls, no lock.
void RestoreHostLinesAfterCrash();
