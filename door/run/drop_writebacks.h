// The write-backs of the five drop-file kinds at the end of a door run: what
// changed during the run (time left, credit, the BBS's toggles) goes back into
// the BBS's drop file. A file that has vanished or cannot be written gets a
// message on the local console; the exit goes on.
#pragma once

#include <string>

void WriteBackDropFile(const std::string& kind);

void WriteBackPcBoard14();
void WriteBackPcBoard12();
void WriteBackDoorSys();
void WriteBackCallinfo();
void WriteBackDorinfo();
