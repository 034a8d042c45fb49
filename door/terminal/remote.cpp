// The door's operations on the serial driver: opening the port for the run,
// the carrier, characters from the caller, and waiting for the send queue.
// In a local run (BaudRate 1) none of them touches the port.
#include "door/terminal/remote.h"

#include <cassert>
#include <cstdint>

#include "door/com/com.h"
#include "door/dos/console.h"
#include "door/dos/control_bytes.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/dos/wait.h"
#include "door/com/com.h"
#include "door/line/serial_platform.h"
#include "door/terminal/carrier.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/number_text.h"
#include "door/terminal/output_wait.h"

namespace {

constexpr int OpenFailureExitCode = 1;

// WaitOutputDrained saw the send queue empty, and nothing was queued since.
bool queueSeenEmpty = false;

// The caller's line end: the last byte read was a CR, and a byte read after it
// that was no LF/NUL tail waits to be taken (-1 none).
bool afterReturn = false;
int heldBack = -1;

int16_t DoorPort() { return static_cast<int16_t>(DoorInfo.ComPortNumber); }

// Speeds above 32767 go to the driver as minus the speed in hundreds.
int16_t SpeedCode(int32_t baudRate) {
  const int32_t code = baudRate > 32767 ? -(baudRate / 100) : baudRate;
  if (code < INT16_MIN || code > INT16_MAX) return 0;  // no such speed: refused
  return static_cast<int16_t>(code);
}

// A telnet caller's Enter is CR LF or CR NUL: the byte after a CR that only
// completes the line end is dropped, so it cannot answer the next prompt.
bool IsReturnTail(char c) { return c == '\n' || c == '\0'; }


// A port refused as absent may be a host line that failed to open: its reason follows.
[[noreturn]] void PortOpenFailed(int16_t port, int16_t status) {
  const std::string message =
      "Error " + NumberText(static_cast<int32_t>(status)) + " opening comm port";
  VideoSetColor(12, 0);
  ShowLocal(message);
  LocalNewLine();
  ConsoleReportFailure(message);
  // The reason may quote the line's setting (a device path, a host name).
  const std::string reason =
      status == -ComBadPort ? VisibleControlBytes(SerialPlatformError(port)) : "";
  if (!reason.empty()) {
    ShowLocal(reason);
    LocalNewLine();
    ConsoleReportFailure(reason);
  }
  AppendDoorLog(reason.empty() ? message : message + ": " + reason);
  DosTerminate(OpenFailureExitCode);
}

}  // namespace

void ResetRemoteInput() {
  afterReturn = false;
  heldBack = -1;
}

void RequireCarrier() {
  CheckHangupSignal();
  int carrier = 0;
  CarrierStatus(carrier);
  if (carrier == 0) CarrierLost();
}

void OpenComPort() {
  int16_t port = DoorPort(), speed = SpeedCode(DoorInfo.BaudRate);
  // 7 data bits with even parity, otherwise 8 without; one stop bit.
  int16_t dataBits = DoorInfo.DataBits == 7 ? 7 : 8;
  int16_t parity = dataBits == 7 ? 2 : 0, stopBits = 1;
  int16_t status = 0;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  if (status != 0) PortOpenFailed(port, status);
}

void CarrierStatus(int& status) {
  if (DoorInfo.BaudRate == 1) {
    status = 1;
    return;
  }
  if (HangupSignalled()) {
    status = 0;
    return;
  }
  int16_t port = DoorPort();
  int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0, result = 0;
  ComModemStatus(port, b7, b6, b5, b4, b3, b2, b1, b0, result);
  status = b7 == 1 ? 1 : 0;
}

void RemoteCharCount(int& count) {
  if (DoorInfo.BaudRate == 1) {
    count = 0;
    return;
  }
  RequireCarrier();
  int16_t port = DoorPort(), waiting = 0, status = 0;
  ComRxCount(port, waiting, status);
  if (waiting > 0 && afterReturn && heldBack < 0) {
    // Look at the byte after a CR now, so the count never includes a line-end
    // tail that the next read would drop.
    std::string next = " ";
    int16_t moved = 0;
    ComRead(port, next, moved, status);
    --waiting;
    afterReturn = false;
    if (!IsReturnTail(next[0])) heldBack = static_cast<unsigned char>(next[0]);
  }
  count = waiting + (heldBack >= 0 ? 1 : 0);
}

void ReadRemoteChar(std::string& character) {
  if (DoorInfo.BaudRate == 1) return;
  RequireCarrier();
  if (heldBack >= 0) {
    character = std::string(1, static_cast<char>(heldBack));
    heldBack = -1;
    afterReturn = character[0] == '\r';
    return;
  }
  int16_t port = DoorPort();
  for (;;) {
    int16_t waiting = 0, status = 0;
    ComRxCount(port, waiting, status);
    if (waiting < 1) return;
    std::string next = " ";
    int16_t moved = 0;
    ComRead(port, next, moved, status);
    const bool tail = afterReturn && IsReturnTail(next[0]);
    afterReturn = next[0] == '\r';
    if (tail) continue;
    character = next;
    return;
  }
}

void UnreadRemoteChar(char character) {
  // A read leaves nothing held back, so the place is free.
  assert(heldBack < 0);
  heldBack = static_cast<unsigned char>(character);
}

namespace {

// Until the send queue is empty or the run's end dropped it; with stopWhenHeld
// also until the caller holds his output.
void WaitForQueue(bool stopWhenHeld) {
  if (DoorInfo.BaudRate == 1) return;
  int16_t port = DoorPort();
  for (;;) {
    CheckHangupSignal();
    if (OutputDropped()) return;
    int16_t sent = 0, pending = 0, status = 0;
    ComTxStatus(port, sent, pending, status);
    if (status != 0) return;
    NoteTransmit(sent, pending);
    if (pending == 0) {
      queueSeenEmpty = true;
      return;
    }
    RequireCarrier();
    if (stopWhenHeld && OutputHeldUp()) return;
    OutputWaitPass(false);
  }
}

}  // namespace

void WaitOutputDrained() { WaitForQueue(true); }

void FinishOutput() { WaitForQueue(false); }

bool CallerHoldsOutput() {
  if (DoorInfo.BaudRate == 1 || !OutputHeldUp()) return false;
  int16_t port = DoorPort(), sent = 0, pending = 0, status = 0;
  ComTxStatus(port, sent, pending, status);
  NoteTransmit(status == 0 ? sent : 0, status == 0 ? pending : 0);
  return OutputHeldUp();
}

bool OutputQueueSeenEmpty() { return queueSeenEmpty; }

void NoteOutputQueued() { queueSeenEmpty = false; }
