// The options a sysop tries first on a door program: --help and --version
// print and end the program with 0; any other first word that starts with "-"
// is an error, with the usage. A configuration file's name never starts with
// "-", so the command line of a door run (the file, then the command tail) is
// read exactly as before, and a tail word such as "--help" stays the door's.
#pragma once

#include <cstdio>
#include <string>

struct ProgramUsage {
  std::string name;     // "quintarl"
  std::string version;  // "Quintaro 2.0"
  std::string usage;    // the help text after the "Usage:" lines
  std::string synopsis; // what follows the name on the "Usage:" line
};

// True when the run goes on; false when the options ended it (exitCode set:
// 0 after --help or --version, 2 after an unknown option).
bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, int& exitCode,
                        std::FILE* out = stdout, std::FILE* err = stderr);

// The settings every door program reads from its environment, for the help.
extern const char* const DoorSettingsHelp;
