// Waking: the CPU's HLT and what ends it. Every delivered hardware interrupt
// whose handler changed a device (and the platform's signal handlers) raise the
// wake event, so a task blocked in poll() sees a byte, a drained transmitter or
// a carrier change at once. Before it blocks, the task halts the machine: every
// line registered here hears of it (one that gathers output writes it now).
#pragma once

#include <poll.h>

class SerialLine;

// The wake event (an eventfd): readable after an interrupt was delivered.
int MachineWakeFd();
void RaiseMachineWake();
void ClearMachineWake();

// The HLT: a task about to block until the wake event or a time-out calls it
// first; every registered line hears of it.
void MachineHalting();
// The same from the task's wait: the lines that lend it their descriptor put
// it in lent (room entries at most); returns how many did. After the poll,
// MachineWoke hands each its revents (in the same order), and the keys read
// there reach the UART on the task's thread. A wake raised by the task itself
// meanwhile is not written: the task looks at the machine after its wait anyway.
// The task's wait tells the tick source of the same two moments
// (TickSourceTaskWaits after the halt, TickSourceTaskRuns before the wake).
int MachineHalting(pollfd* lent, int room);
void MachineWoke(const pollfd* lent, int count);
// A timer tick ran: every registered line hears of it (from the tick's thread).
void MachineTicked();
// The lines that hear of the task's halts, in the order added (whoever opens a
// line adds it). The task's thread alone changes the list.
void AddHaltingLine(SerialLine* line);
void RemoveHaltingLine(SerialLine* line);
