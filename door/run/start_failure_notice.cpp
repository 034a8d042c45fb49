// The start-up failure on the caller's line: the port opened just to say why
// the door ends, the reason, and a pause that a key cuts short.
#include "door/run/start_failure_notice.h"

#include <cstdint>

#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/dos/control_bytes.h"
#include "door/dos/program_end.h"
#include "door/machine/com_ports.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"
#include "door/terminal/next_key.h"
#include "door/terminal/run_end.h"
#include "door/terminal/send_remote.h"

namespace {

// A line without a bit rate takes any speed; the driver still wants one.
constexpr int32_t NoticeLineSpeed = 115200;

// A hang-up or the console's end during the notice ends the program as the
// start-up failure it is: the drop file was never read, so nothing is written back.
void EndAsStartFailure() { DosTerminate(StartFailureExitCode); }

bool OpenPort(int16_t port) {
  const SerialLine* line = ComPortLine(port);
  if (!line || !line->TakesBytesAtOnce()) return false;
  int16_t speed = -(NoticeLineSpeed / 100), parity = 0, stopBits = 1, dataBits = 8;
  int16_t status = 0;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  if (status != 0) return false;
  int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0;
  ComModemStatus(port, b7, b6, b5, b4, b3, b2, b1, b0, status);
  if (b7 == 1) return true;
  ComClose(port, status);  // nobody on it
  return false;
}

}  // namespace

bool OpenStartFailureLine() {
  SetRunEndHandler(EndAsStartFailure);
  for (int16_t port = 1; port <= 2; ++port) {
    if (!OpenPort(port)) continue;
    DoorInfo.ComPortNumber = port;
    DoorInfo.BaudRate = NoticeLineSpeed;
    return true;
  }
  return false;
}

void ShowStartFailureToCaller(const std::vector<std::string>& lines) {
  // A line of its own: the BBS may have left its cursor after a prompt.
  std::string text = "\r\n";
  for (const std::string& line : lines) text += VisibleControlBytes(line) + "\r\n";
  SendRemote(text);
  // What the caller typed before, while the BBS started the door, is no answer.
  while (!TakeRemoteKey().empty()) continue;
  NextKey(ClockAbsoluteSeconds() + StartFailureNoticeSeconds, [] {});
}
