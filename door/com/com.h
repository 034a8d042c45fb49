// The Com* driver: one 8250/16550 UART (COM1 or COM2) driven by interrupts,
// with a receive ring and a transmit ring over two fixed 8192-byte areas, a
// timer-tick watchdog and hooks that put every vector back at program end.
// Every operation returns 0 or minus an error code in its last argument.
#pragma once

#include <cstdint>
#include <string>

enum ComError : int16_t {
  ComBadPort = 1,        // port not 1 or 2, absent, or rings set for an open port
  ComBadSpeed = 2,
  ComBadParity = 3,
  ComBadStopBits = 4,
  ComBadDataBits = 5,
  ComNoBuffers = 6,
  ComNotOpen = 7,
  ComTransmitFull = 8,
};

void ComSetBuffers(int16_t& port, int16_t& status);
void ComOpen(int16_t& port, int16_t& speed, int16_t& parity, int16_t& stopBits,
             int16_t& dataBits, int16_t& status);
void ComRead(int16_t& port, std::string& buffer, int16_t& count, int16_t& status);
void ComWrite(int16_t& port, const std::string& text, int16_t& status);
void ComClose(int16_t& port, int16_t& status);
void ComModemStatus(int16_t& port, int16_t& b7, int16_t& b6, int16_t& b5, int16_t& b4,
                    int16_t& b3, int16_t& b2, int16_t& b1, int16_t& b0, int16_t& status);
void ComRxCount(int16_t& port, int16_t& count, int16_t& status);
void ComTxStatus(int16_t& port, int16_t& sent, int16_t& pending, int16_t& status);
