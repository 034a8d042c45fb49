// Signals the door answers: hang-up and termination end the run as a lost
// carrier would; a crash restores the host terminal before the program dies.
#pragma once

void InstallSignalHandlers(bool restoreTerminalOnCrash);
bool HangupSignalCaught();
void ForgetHangupSignal();  // tests
