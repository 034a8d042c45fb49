// Terminal settings of a host line: the raw mode every tty line runs in, and the
// speed and framing a real serial device takes from the UART's divisor latch and
// line-control register. The descriptor's settings as found are kept so that
// closing the line leaves the terminal as it was.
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
};

// Records fd's settings, then makes it non-blocking and (when a tty) raw.
// False with errno set when the descriptor refuses.
bool TakeOverDescriptor(int fd, SavedTerminal& saved);
void RestoreDescriptor(const SavedTerminal& saved);
