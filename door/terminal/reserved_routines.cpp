// Entry points kept for door programs written against a later kit.
#include "door/terminal/reserved_routines.h"

#include "door/terminal/output.h"



void ReservedRoutine(int /*ignored*/) {
  PrintLine("Sorrry, routine won't be functional until 3.3 or 3.5", 0, 1, 12);
}

void ReservedRoutines(int /*ignored*/) {
  PrintLine("Sorry, routines won't be functional until 3.3 or 3.5", 0, 1, 12);
}
