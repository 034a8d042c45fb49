// Entry points kept for door programs written against a later kit.
#pragma once

// An entry point of a later kit: prints that it is not functional yet.
void ReservedRoutine(int ignored);
// The same for the other reserved entry point.
void ReservedRoutines(int ignored);
