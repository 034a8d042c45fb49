// What the console draws for a CP437 byte on a terminal whose locale cannot
// show the byte's Unicode glyph (LANG=C, a Latin-1 terminal): a printable ASCII
// stand-in. Lines become - = | and +, blocks # and shades . : %, letters their
// base letter. ASCII rather than the terminal's line-drawing set: a UTF-8
// terminal under a C locale (tmux, screen, an ssh session without the locale)
// often ignores the switch to that set and would show its letters instead.
// Never a control byte, so nothing a caller or a file supplies can act on the
// sysop's terminal.
#pragma once

#include <cstdint>

// The printable ASCII character drawn for byte.
char AsciiStandInForCp437(uint8_t byte);
