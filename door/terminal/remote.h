// The door's operations on the serial driver: open, carrier, input, draining.
#pragma once

#include <string>

void OpenComPort();
void CarrierStatus(int& status);
void RemoteCharCount(int& count);
void ReadRemoteChar(std::string& character);
void WaitOutputDrained();
void Delay(double seconds);
