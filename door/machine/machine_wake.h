// Waking: the CPU's HLT and what ends it. Every delivered hardware interrupt
// whose handler changed a device (and the platform's signal handlers) raise the
// wake event, so a task blocked in poll() sees a byte, a drained transmitter or
// a carrier change at once. Before it blocks, the task halts the machine: every
// line registered here hears of it (one that gathers output writes it now).
#pragma once

class SerialLine;

// The wake event (an eventfd): readable after an interrupt was delivered.
int MachineWakeFd();
void RaiseMachineWake();
void ClearMachineWake();

// The HLT: a task about to block until the wake event or a time-out calls it
// first; every registered line hears of it.
void MachineHalting();
// The lines that hear of the task's halts, in the order added (whoever opens a
// line adds it). The task's thread alone uses the list.
void AddHaltingLine(SerialLine* line);
void RemoveHaltingLine(SerialLine* line);
