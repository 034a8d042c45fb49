// SysopKey: the sysop's extended keys while an input waits: send the caller
// back to the BBS, or flip one of the BBS's toggles shown on the status rows.
#include "door/terminal/sysop_key.h"

#include "door/dos/keyboard.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/run_end.h"
#include "door/terminal/status_line.h"

namespace {

// The BBS's flags flip between on (-1) and off (0); other values from a drop
// file are left alone.
void Flip(float& flag) {
  if (flag == -1) {
    flag = 0;
  } else if (flag == 0) {
    flag = -1;
  }
}

}  // namespace

bool IsSysopKey(const std::string& key) {
  if (key.size() < 2 || key[0] != '\0') return false;
  switch (static_cast<unsigned char>(key[1])) {
    case ScanF8:
    case ScanF4:
    case ScanF7:
    case ScanAltX:
    case ScanAltN:
      return true;
    default:
      return false;
  }
}

void SysopKey(const std::string& key) {
  if (key.size() < 2 || key[0] != '\0') return;
  switch (static_cast<unsigned char>(key[1])) {
    case ScanF8:
      RaiseRunState(RunState::Ending);
      NewLines(3);
      PrintLine("Sysop requested you return to PCBoard.", 1, 1, 12);
      EndDoorRun();
    case ScanF4:
      Flip(DoorInfo.PageBell);
      break;
    case ScanF7:
      Flip(DoorInfo.CallerAlarm);
      break;
    case ScanAltX:
      Flip(DoorInfo.ExitToDosFlag);
      DoorInfo.SysopNextFlag = 0;
      break;
    case ScanAltN:
      Flip(DoorInfo.SysopNextFlag);
      DoorInfo.ExitToDosFlag = 0;
      break;
    default:
      return;
  }
  StatusLine();
}
