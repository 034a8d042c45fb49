// Sending to the caller. A call returns only when its text has left the port,
// so output is paced by the line speed. The driver queues a text only when all
// of it fits, so a long text is handed over in pieces that always fit: at most
// 4095 bytes after waiting until fewer than 4096 are pending. A caller who
// holds his output is not waited for beyond that room (output_wait.cpp).
#include "door/terminal/send_remote.h"

#include <cstdint>

#include "door/com/com.h"
#include "door/dos/wait.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/output_wait.h"
#include "door/terminal/remote.h"

namespace {

constexpr int16_t PendingLimit = 4096;
constexpr std::size_t PieceSize = PendingLimit - 1;

// Waits while 4096 or more bytes are still to be sent.
void WaitForRoom(int16_t port) {
  // Only SendRemote adds to the queue: drained when the last text had left,
  // it has room now, and a listing's character need not ask.
  if (OutputQueueSeenEmpty()) return;
  for (;;) {
    int16_t sent = 0, pending = 0, status = 0;
    ComTxStatus(port, sent, pending, status);
    if (status != 0) return;
    NoteTransmit(sent, pending);
    if (pending < PendingLimit) return;
    OutputWaitPass(true);
    if (OutputDropped()) return;
    RequireCarrier();
  }
}

// Hands one piece (at most PieceSize bytes) to the driver; false when the
// run ended while the caller took nothing, and the rest is not sent.
bool SendPiece(int16_t port, const std::string& piece) {
  for (;;) {
    WaitForRoom(port);
    if (OutputDropped()) return false;
    int16_t status = 0;
    NoteOutputQueued();
    ComWrite(port, piece, status);
    // Full only if the ring is smaller than this driver's; wait and retry.
    if (status != -ComTransmitFull) return true;
    int16_t sent = 0, pending = 0;
    ComTxStatus(port, sent, pending, status);
    NoteTransmit(sent, pending);
    OutputWaitPass(true);
    RequireCarrier();
  }
}

}  // namespace

void SendRemote(const std::string& text) {
  if (DoorInfo.BaudRate == 1) return;
  RequireCarrier();
  int16_t port = static_cast<int16_t>(DoorInfo.ComPortNumber);
  // Most texts are one piece (a listing's are one character): sent as they are.
  if (text.size() <= PieceSize) {
    if (!text.empty() && !SendPiece(port, text)) return;
  } else {
    for (std::size_t at = 0; at < text.size(); at += PieceSize)
      if (!SendPiece(port, text.substr(at, PieceSize))) return;
  }
  WaitOutputDrained();
}
