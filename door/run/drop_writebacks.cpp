// Which write-back a drop-file kind runs.
#include "door/run/drop_writebacks.h"

// DOOR32.SYS has none: the BBS counts the caller's time itself and reads
// nothing back, so the file stays as the BBS wrote it.
void WriteBackDropFile(const std::string& kind) {
  if (kind == "PCB14")
    WriteBackPcBoard14();
  else if (kind.rfind("PCB12", 0) == 0)
    WriteBackPcBoard12();
  else if (kind == "DOORSYS")
    WriteBackDoorSys();
  else if (kind == "WILDCAT")
    WriteBackCallinfo();
  else if (kind == "RBBS")
    WriteBackDorinfo();
}
