// Signals the door answers: hang-up and termination end the run as a lost
// carrier would; a crash restores the console and the host lines' terminals
// before the program dies, with or without a console.
#pragma once

void InstallSignalHandlers();
bool HangupSignalCaught();
void ForgetHangupSignal();  // tests
