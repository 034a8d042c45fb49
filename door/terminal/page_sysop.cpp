// PageSysop: the caller calls the sysop: up to 30 one-second rounds of the
// local bell, until the caller gives up with a blank or the sysop answers
// with a blank and a chat starts.
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"
#include "door/terminal/status.h"

namespace {

constexpr int PagingRounds = 30;

bool CallerGaveUp() {
  int count = 0;
  RemoteCharCount(count);
  if (count == 0) return false;
  ReadRemoteChar(DoorInfo.InputText);
  return DoorInfo.InputText == " ";
}

bool SysopAnswered() {
  int got = 0;
  PollLocalKey(got, DoorInfo.InputText);
  return got == 1 && DoorInfo.InputText == " ";
}

}  // namespace

void PageSysop() {
  if (DoorInfo.PageBell == 0) {
    PrintLine(DoorInfo.SysopAbsentText, 0, 1, 12);
    NewLines(1);
    return;
  }
  PrintLine("Paging Sysop (Press SPACE to abort) .", 0, 0, 11);
  for (int round = 1; round <= PagingRounds; ++round) {
    VideoDirectOutput(7);  // the local bell
    PrintLine(".", 0, 0, 15);
    Delay(1);
    if (CallerGaveUp()) {
      NewLines(1);
      return;
    }
    if (SysopAnswered()) {
      InputLine("", 5, DoorInfo.ConstZero, 14);
      return;
    }
  }
}
