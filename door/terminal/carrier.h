// A lost caller: the carrier gone, or a hang-up or termination signal.
#pragma once

// Carrier gone: "Carrier Dropped..." locally, local mode, door exit.
[[noreturn]] void CarrierLost();
// Every wait loop calls it: a hang-up or termination signal ends the run as a
// lost carrier (also in local mode), once; so does a local run's console that
// went away.
void CheckHangupSignal();
