// The door kit made ready for one fuzz input at a time: the PC platform started
// once and head-less, a working directory of the fuzzer's own, emptied and
// entered for each input and left after it (libFuzzer's own paths are relative), a fresh door record, tables, screen and keyboard, a frozen clock
// at noon, and a program end that comes back to the fuzzer as a thrown
// FuzzProgramEnded instead of ending the process.
#pragma once

#include <functional>
#include <string>

struct FuzzProgramEnded {
  int code;
};

// What FuzzRunUntilEnd gives when the operation returned instead of ending.
constexpr int FuzzReturned = -100000;
constexpr double FuzzNoon = 12 * 3600.0;

// Before each input, and after it.
void FuzzKitPrepare();
void FuzzKitFinish();
// Runs fn; the exit code when it ended the program, FuzzReturned when it returned.
int FuzzRunUntilEnd(const std::function<void()>& fn);
// A file of the working directory with these bytes.
void FuzzWriteFile(const std::string& name, const std::string& bytes);
