// The door's configuration file: four text lines, each taken whole (drop-file
// path, BBS name, sysop's first and last name); later lines are ignored.
#pragma once

#include <string>

// Reads the four lines into the door record; a file that cannot be read or has
// fewer than four lines is a start-up failure.
void ReadConfigurationFile(const std::string& name);
// True from a successful read until CloseConfigurationFile.
bool ConfigurationFileOpen();
// The configuration file that DoorStart leaves open; the program closes it.
void CloseConfigurationFile();
