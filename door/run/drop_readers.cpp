// Which reader a drop-file kind runs; exactly one runs.
#include "door/run/drop_readers.h"

void RunDropReader(const std::string& kind) {
  if (kind.rfind("PCB12", 0) == 0)
    ReadPcBoard12();
  else if (kind == "PCB14")
    ReadPcBoard14();
  else if (kind == "DOORSYS")
    ReadDoorSys();
  else if (kind == "RBBS")
    ReadDorinfo();
  else if (kind == "WILDCAT")
    ReadCallinfo();
  else if (kind == "DOOR32")
    ReadDoor32();
}
