// The six drop-file readers, one per kind, and the choice among them. Each fills
// the door record from the BBS's drop file, works out the caller's time limit and
// opens the serial port for a remote caller.
#pragma once

#include <string>

// Runs the reader of the kind (PCB121, PCB122, PCB14, DOORSYS, WILDCAT, RBBS, DOOR32).
void RunDropReader(const std::string& kind);

void ReadPcBoard12();  // kinds "PCB121", "PCB122"
void ReadPcBoard14();  // "PCB14"
void ReadDoorSys();    // "DOORSYS"
void ReadCallinfo();   // "WILDCAT"
void ReadDorinfo();    // "RBBS"
void ReadDoor32();     // "DOOR32"
