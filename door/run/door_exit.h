// The one way out of a door run: good-bye text, drop-file write-back, sharing
// retry restored, port closed, program ended. Runs once.
#pragma once

[[noreturn]] void DoorExit();
