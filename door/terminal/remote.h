// The door's operations on the serial driver: open, carrier, input, draining.
#pragma once

#include <string>

void OpenComPort();
void CarrierStatus(int& status);
void RemoteCharCount(int& count);
void ReadRemoteChar(std::string& character);
void WaitOutputDrained();
void Delay(double seconds);
// Every wait loop calls it: a hang-up or termination signal ends the run as a
// lost carrier (also in local mode), once; so does a local run's console that
// went away.
void CheckHangupSignal();
// A hang-up signal or a carrier gone: the carrier-loss handling (once the exit
// runs, a signal no longer restarts it).
void RequireCarrier();
