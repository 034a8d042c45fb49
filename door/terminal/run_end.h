// The end of a door run as the terminal layer asks for it: a lost carrier, the
// time or the keyboard time run out, the sysop sending the caller back. The run
// layer installs its exit at start, so the terminal layer needs nothing above it.
#pragma once

using RunEndHandler = void (*)();

// Installs the run layer's exit.
void SetRunEndHandler(RunEndHandler handler);
// The exit installed now (nullptr for none), for a step that must do its own
// part first and put the exit back after.
RunEndHandler InstalledRunEndHandler();
// The installed exit; with none installed the program ends through the
// platform's program-end request, exit code 0.
[[noreturn]] void EndDoorRun();
