// DOOR32.SYS, the drop file of BBSs that hand a door its caller as a socket or
// a port handle: 11 lines, one value each. Line 1 is the kind of line (0 local,
// 1 serial, 2 telnet), line 2 its handle. The caller is on COM1; when the sysop
// set no DOOR_COM1, the handle becomes the line (a socket as "fd:N,telnet", a
// serial handle as "fd:N"); a socket handle of -1 is a BBS that waits for the
// door to connect (DOOR_COM1=connect:). The BBS keeps its own count of the caller's time
// and reads nothing back, so the exit leaves this file as it is.
#include <string>

#include "door/line/line_setting.h"
#include "door/line/serial_platform.h"
#include "door/run/drop_lines.h"
#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

constexpr std::size_t Door32Lines = 11;

enum Door32Line { Local = 0, Serial = 1, Telnet = 2 };

// A socket or handle has no bit rate to give; the driver still wants one.
constexpr int32_t SpeedWithoutRate = 115200;

void ReadDoor32Line(DropLines& file) {
  const int kind = RoundToInt16(ReadDropNumber(file));
  const int32_t handle = RoundToInt32(ReadDropNumber(file));
  const int32_t speed = RoundToInt32(ReadDropNumber(file));
  if (kind != Serial && kind != Telnet) {  // 0, and anything a BBS has no line for
    DoorInfo.BaudRate = 1;
    DoorInfo.ComPortNumber = 0;
    return;
  }
  DoorInfo.ComPortNumber = 1;
  DoorInfo.BaudRate = speed > 0 ? speed : SpeedWithoutRate;
  LineSetting setting;
  setting.kind = LineKind::Descriptor;
  setting.target = "fd:" + std::to_string(handle);
  setting.descriptor = handle;
  setting.options.telnet = kind == Telnet;
  const std::string origin = "DOOR32.SYS " + std::string(kind == Telnet ? "socket" : "serial") +
                             " handle " + std::to_string(handle);
  if (handle >= 0) {
    StartDropFileLine(1, setting, kind == Telnet, origin);
  } else if (kind == Telnet) {
    // A BBS that writes no socket listens on a port for the door to connect to.
    NoDropFileLine(1, origin + ": no socket; set DOOR_COM1=connect:HOST:PORT");
  }
}

// Lines 4-11: BBS id, user record, real name, alias, security, minutes left,
// emulation, node.
void ReadDoor32Caller(DropLines& file) {
  ReadDropWholeLine(file);  // the BBS's name and version: the configuration names the BBS
  DoorInfo.UserRecordNumber = ToNumberField(ReadDropNumber(file));
  const std::string realName = ReadDropWholeLine(file);
  const std::string alias = ReadDropWholeLine(file);
  // BBSs that keep no real names write the alias alone.
  DoorInfo.UserName = realName.find_first_not_of(' ') == std::string::npos ? alias : realName;
  DoorInfo.UserSecurity = RoundToInt16(ReadDropNumber(file));
  DoorInfo.MinutesAllowed = ToNumberField(ReadDropNumber(file));
  // 0 ASCII, 1 ANSI; AVATAR, RIP and the others all understand ANSI.
  DoorInfo.GraphicsMode = ReadDropNumber(file) != 0 ? 1 : 0;
  DoorInfo.NodeNumber = ToNumberField(ReadDropNumber(file));
}

}  // namespace

void ReadDoor32() {
  DropLines file = BeginDropLinesRead(Door32Lines);
  ReadDoor32Line(file);
  ReadDoor32Caller(file);
  CheckDropLinesComplete(file, Door32Lines);
  StartDropTimes();
  FinishDropRead();
}
