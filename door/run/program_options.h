// The program's start: the options a sysop tries first (--help and --version
// print and end the program with 0), the settings given as options (--com1,
// --com2, --console, --lpt1, --clock, --lock-wait, each as "--com1 VALUE" or "--com1=VALUE"),
// and the same settings from the environment (DOOR_COM1 ...) where no option
// gave them. An option that is not one of these, or whose value cannot be read,
// ends the program with 2 and the usage. Options stop at the first word that
// does not start with "-": a configuration file's name never does, so the
// command line of a door run (the file, then the command tail) is read exactly
// as before, and a tail word such as "--help" stays the door's.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/dos/door_settings.h"

struct ProgramUsage {
  std::string name;     // "quintarl"
  std::string version;  // "Quintaro 2.0"
  std::string usage;    // the help text after the "Usage:" lines
  std::string synopsis; // what follows the name on the "Usage:" line
};

// Where the settings' environment is read; tests give one of their own.
using EnvironmentLookup = char* (*)(const char* name);

// True when the run goes on: settings holds what the options and the
// environment give, and argv[firstWord] is the first word after the options
// (the configuration file; argc when none). False when the options ended the
// run (exitCode set: 0 after --help or --version, 2 after an option refused).
bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, DoorSettings& settings,
                        int& firstWord, int& exitCode, std::FILE* out = stdout,
                        std::FILE* err = stderr, EnvironmentLookup environment = std::getenv);
// The same for a program that only asks whether the run goes on.
bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, int& exitCode,
                        std::FILE* out = stdout, std::FILE* err = stderr);

// The settings every door program takes, for the help.
extern const char* const DoorSettingsHelp;
