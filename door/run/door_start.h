// Door start-up: the command line, the configuration file, the drop-file kind,
// the kit's tables, one drop-file reader. Ends the program on a start-up failure.
#pragma once

// Starts the run from the stored command line: CONFIG-FILE [KIND]; the exit is
// installed as the end of the run, and a remote caller's port is open after it.
void DoorStart();
