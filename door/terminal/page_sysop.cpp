// PageSysop: the caller calls the sysop: up to 30 one-second rounds of the
// local bell, until the caller gives up with a blank or the sysop answers
// with a blank and a chat starts. Each round's second is spent in the one key
// wait, so a blank from either side counts the moment it comes.
#include "door/terminal/page_sysop.h"

#include <cmath>

#include "door/dos/clock.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/escape_keys.h"
#include "door/terminal/input_line.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"

namespace {

constexpr int PagingRounds = 30;
constexpr double RoundSeconds = 1;

enum class Answer { None, CallerGaveUp, SysopAnswered };

// Keys until the round's end; a blank from either side ends it. The caller's
// cursor or function key is one key, so a blank inside its sequence is none.
Answer WaitOneRound() {
  // Counted from the whole second, as the kit's pauses are.
  const double roundEnd = std::floor(ClockAbsoluteSeconds()) + RoundSeconds;
  for (;;) {
    const KeyPress key = NextKey(roundEnd, [] {});
    if (key.from == KeySide::None) return Answer::None;
    DoorInfo.InputText = key.text;
    if (key.from == KeySide::Remote && key.text == "\x1b") ReadRemoteSequence();
    if (key.text != " ") continue;
    return key.from == KeySide::Remote ? Answer::CallerGaveUp : Answer::SysopAnswered;
  }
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
    switch (WaitOneRound()) {
      case Answer::None:
        break;
      case Answer::CallerGaveUp:
        NewLines(1);
        return;
      case Answer::SysopAnswered:
        InputLine("", 5, DoorInfo.ConstZero, 14);
        return;
    }
  }
}
