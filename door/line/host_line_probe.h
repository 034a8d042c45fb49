// The "auto" step of a host line: at open, before any UART is attached, the
// line asks the caller's terminal which character set it draws and sets its
// UTF-8 from the answer. The line's own I/O (telnet included) carries the
// probe; what the caller sends meanwhile is read here, so the answer never
// reaches the driver as keys.
#pragma once

#include "door/line/charset_probe.h"
#include "door/line/host_line.h"

// Asks, waits up to half a second for the answer, takes away what the probe
// drew and sets the line's UTF-8: on for a UTF-8 terminal, off for an 8-bit
// one, fallbackUtf8 without a clear answer. Returns what the terminal said.
CharsetAnswer ProbeLineCharset(HostLine& line, bool fallbackUtf8);
