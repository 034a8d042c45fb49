// The one way out of a door run: good-bye text, drop-file write-back, sharing
// retry restored, port closed, program ended. Runs once.
#pragma once

// Ends the run: a second call (from the exit's own output) goes on with the next
// step of the exit in progress.
[[noreturn]] void DoorExit();
// For a program that writes the drop file itself (the local set-up): the exit
// then leaves the file as it stands instead of writing the run's time back.
void KeepDropFileAsItStands();
