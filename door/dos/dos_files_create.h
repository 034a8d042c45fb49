// Opening a file to write, created when missing, through its DOS name.
#pragma once

#include <string>

#include "door/dos/dos_files_io.h"

// Opens a file to write (flags: O_WRONLY or O_RDWR, with O_APPEND if wanted),
// creating it when missing; created tells whether this open made it. Only a
// regular file is taken, a link only when its file exists, and a name that
// keeps changing under the open is given up after a few tries: each is a
// failure with its reason ("NAME: not a regular file", "NAME: a loop of links",
// "NAME: a link to a file that does not exist" ...), never a wait.
bool OpenOrCreateRegularFile(const std::string& dosName, int flags, UniqueFd& file,
                             bool& created, std::string& error);
