// The operations on an open port: writing into the transmit ring, reading from
// the receive ring, and the counts and modem-status snapshot. They move only
// their own ring positions, and change the shared counts one byte at a time
// with interrupts disabled.
#include <algorithm>

#include "door/com/com.h"
#include "door/com/com_service.h"
#include "door/com/com_state.h"
#include "door/machine/interrupts.h"

namespace {

// 0 or the error code of an operation that needs the port open.
int16_t CheckOpenPort(int16_t port) {
  if (!ComPortValid(port)) return ComBadPort;
  if (!ComState().ports[port - 1].open) return ComNotOpen;
  return 0;
}

void QueueByte(PortState& port, uint8_t* area, uint8_t byte) {
  area[port.transmitWrite] = byte;
  port.transmitWrite = RingAdvance(port.transmitWrite, port.transmitStart, port.transmitLast);
  InterruptsOff off;
  ++port.transmitCount;
}

// Sends the first byte now when no pass is running; interrupts send the rest.
void StartTransmitter(int index) {
  ComDriverState& state = ComState();
  InterruptsOff off;
  if (state.serviceBusy) return;
  state.servicedPort = static_cast<uint8_t>(index);
  ServicePort(index);
}

}  // namespace

void ComWrite(int16_t& port, const std::string& text, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  if (text.empty()) {
    status = 0;
    return;
  }
  ComDriverState& state = ComState();
  PortState& ring = state.ports[port - 1];
  if (ring.transmitCount + text.size() > ring.transmitSize) {
    status = -ComTransmitFull;
    return;
  }
  for (char byte : text) QueueByte(ring, state.area, static_cast<uint8_t>(byte));
  StartTransmitter(port - 1);
  status = 0;
}

void ComRead(int16_t& port, std::string& buffer, int16_t& count, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  ComDriverState& state = ComState();
  PortState& ring = state.ports[port - 1];
  size_t moving = std::min<size_t>(ring.receiveCount, buffer.size());
  for (size_t i = 0; i < moving; ++i) {
    buffer[i] = static_cast<char>(state.area[ring.receiveRead]);
    {
      InterruptsOff off;
      --ring.receiveCount;
    }
    ring.receiveRead = RingAdvance(ring.receiveRead, ring.receiveStart, ring.receiveLast);
  }
  count = static_cast<int16_t>(moving);
  status = 0;
}

void ComModemStatus(int16_t& port, int16_t& b7, int16_t& b6, int16_t& b5, int16_t& b4,
                    int16_t& b3, int16_t& b2, int16_t& b1, int16_t& b0, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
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

void ComRxCount(int16_t& port, int16_t& count, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  count = static_cast<int16_t>(ComState().ports[port - 1].receiveCount.load());
  status = 0;
}

void ComTxStatus(int16_t& port, int16_t& sent, int16_t& pending, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  PortState& ring = ComState().ports[port - 1];
  InterruptsOff off;
  sent = static_cast<int16_t>(ring.sent.load());
  ring.sent = 0;
  pending = static_cast<int16_t>(ring.transmitCount.load());
  status = 0;
}
