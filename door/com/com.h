// The Com* driver: one 8250/16550 UART (COM1 or COM2) driven by interrupts,
// with a receive ring and a transmit ring over two fixed 8192-byte areas, a
// timer-tick watchdog and hooks that put every vector back at program end.
// Every operation returns 0 or minus an error code in its last argument.
#pragma once

#include <cstdint>
#include <string>

#include "door/com/com_state.h"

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
inline void ComModemStatus(int16_t& port, int16_t& b7, int16_t& b6, int16_t& b5, int16_t& b4,
                           int16_t& b3, int16_t& b2, int16_t& b1, int16_t& b0,
                           int16_t& status);
inline void ComRxCount(int16_t& port, int16_t& count, int16_t& status);
inline void ComTxStatus(int16_t& port, int16_t& sent, int16_t& pending, int16_t& status);

// The three status reads come before and after every character the door sends
// (its carrier, room in the queue, the queue drained), so they are inline: a
// caller that takes one bit of the modem status pays for that bit alone.
namespace com_detail {

// 0 or the error code of an operation that needs the port open.
inline int16_t CheckOpenPort(int16_t port) {
  if (!ComPortValid(port)) return ComBadPort;
  if (!ComState().ports[port - 1].open) return ComNotOpen;
  return 0;
}

// ComTxStatus while bytes are pending or a pass runs: under the interrupt lock.
void TxStatusLocked(PortState& ring, int16_t& sent, int16_t& pending);

}  // namespace com_detail

inline void ComModemStatus(int16_t& port, int16_t& b7, int16_t& b6, int16_t& b5, int16_t& b4,
                           int16_t& b3, int16_t& b2, int16_t& b1, int16_t& b0,
                           int16_t& status) {
  if (int16_t error = com_detail::CheckOpenPort(port)) {
    status = static_cast<int16_t>(-error);
    return;
  }
  const uint8_t snapshot = ComState().ports[port - 1].modemStatus;
  b7 = (snapshot >> 7) & 1;
  b6 = (snapshot >> 6) & 1;
  b5 = (snapshot >> 5) & 1;
  b4 = (snapshot >> 4) & 1;
  b3 = (snapshot >> 3) & 1;
  b2 = (snapshot >> 2) & 1;
  b1 = (snapshot >> 1) & 1;
  b0 = snapshot & 1;
  status = 0;
}

inline void ComRxCount(int16_t& port, int16_t& count, int16_t& status) {
  if (int16_t error = com_detail::CheckOpenPort(port)) {
    status = static_cast<int16_t>(-error);
    return;
  }
  count = static_cast<int16_t>(ComState().ports[port - 1].receiveCount.load());
  status = 0;
}

inline void ComTxStatus(int16_t& port, int16_t& sent, int16_t& pending, int16_t& status) {
  if (int16_t error = com_detail::CheckOpenPort(port)) {
    status = static_cast<int16_t>(-error);
    return;
  }
  ComDriverState& state = ComState();
  PortState& ring = state.ports[port - 1];
  status = 0;
  // With the ring empty and no pass under way nothing can change the counts:
  // only this thread queues bytes, and a pass sends only what is queued. The
  // count is read first: a pass that emptied the ring set serviceBusy before.
  if (ring.transmitCount == 0 && !state.serviceBusy) {
    sent = static_cast<int16_t>(ring.sent.load());
    ring.sent = 0;
    pending = 0;
    return;
  }
  com_detail::TxStatusLocked(ring, sent, pending);
}
