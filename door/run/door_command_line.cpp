// The command line as DOS hands it to a program: the words after the program's
// name, joined by blanks.
#include "door/run/door_command_line.h"


namespace {
std::string commandLine;
}

void SetDoorCommandLine(int argc, char** argv) {
  commandLine.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
}

const std::string& DoorCommandLine() { return commandLine; }
