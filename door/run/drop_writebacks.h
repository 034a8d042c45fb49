// The write-backs of the five drop-file kinds at the end of a door run: what
// changed during the run (time left, credit, the BBS's toggles) goes back into
// the BBS's drop file. A file that has vanished or cannot be written gets a
// message on the local console; the exit goes on.
#pragma once

#include <string>

// Runs the write-back of the kind; DOOR32 has none (the BBSs do not read it back).
void WriteBackDropFile(const std::string& kind);

void WriteBackPcBoard14();  // PCBOARD.SYS of PCBoard 14: flags and credit, in the record
void WriteBackPcBoard12();  // PCBOARD.SYS of PCBoard 12: flags and seconds left
void WriteBackDoorSys();    // DOOR.SYS: the run's lines replaced, the others kept
void WriteBackCallinfo();   // CALLINFO.BBS: 28 lines
void WriteBackDorinfo();    // DORINFO1.DEF: 12 lines
