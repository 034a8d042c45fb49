// LightbarMenu: numbered choices with a reverse-video bar moved by "+" and "-",
// and by the cursor keys of either side (an escape sequence from the caller,
// an extended key locally); any other sequence or extended key is ignored.
// Each item's screen place is noted as it is written, so the bar can be drawn
// over it later; callers clear the screen first so that nothing scrolls. The
// sysop's keys act as at a prompt; the keyboard time-out does not run here.
#include "door/terminal/lightbar_menu.h"

#include <cassert>
#include <functional>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/escape_keys.h"
#include "door/terminal/input_line.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"
#include "door/terminal/send_remote.h"
#include "door/terminal/status_line.h"
#include "door/terminal/sysop_key.h"
#include "door/terminal/time_left.h"

namespace {

struct ItemPlace {
  int row = 1, column = 1;
};

struct Menu {
  const std::vector<std::string>& items;
  int centre;
  int itemColour;
  int count;
  std::string& prompt;
  int promptColour;
  const std::function<void()>& showHead;
  std::vector<ItemPlace> places;  // index 1..count
  int current = 1;
  int rowBelow = 1;  // the row below the prompt
};

void ListItems(Menu& m) {
  for (int i = 1; i <= m.count; ++i) {
    std::string work = m.items[i];
    if (m.centre == 1) CenterText(work);
    m.places[i].column = DoorInfo.Indent > 0 ? static_cast<int>(DoorInfo.Indent) : 1;
    m.places[i].row = VideoCursorRow();
    PrintLine(work, 0, 1, m.itemColour);
  }
}

void ShowBar(Menu& m);

// The items and the prompt, from the cursor down, then the bar on the current item.
void DrawMenu(Menu& m) {
  ListItems(m);
  if (m.centre == 1) CenterText(m.prompt);
  PrintLine(m.prompt, 0, 1, m.promptColour);
  m.rowBelow = VideoCursorRow();
  ShowBar(m);
}

// The bar wraps where it is drawn. On a plain remote the position is only
// counted, not wrapped, so "-" then Enter on the first item gives 0 and "+" past
// the last gives count + 1: the menu's caller decides what a choice outside its
// items runs.
void WrapCurrent(Menu& m) {
  if (m.current < 1) m.current = m.count;
  if (m.current > m.count) m.current = 1;
}

void GoToCurrent(Menu& m) {
  int row = m.places[m.current].row, column = m.places[m.current].column;
  GotoXY(row, column);
}

void ShowBar(Menu& m) {
  if (DoorInfo.GraphicsMode != 1) return;
  WrapCurrent(m);
  GoToCurrent(m);
  const std::string& item = m.items[m.current];
  if (DoorInfo.BaudRate != 1) SendRemote("\x1b[7m" + item + "\x1b[0m\r\n");
  VideoSetColor(0, 7);
  ShowLocal(item);
  LocalNewLine();
  VideoSetColor(7, 0);
}

void RemoveBar(Menu& m) {
  if (DoorInfo.GraphicsMode != 1) return;
  GoToCurrent(m);
  PrintLine(m.items[m.current], 0, 0, m.itemColour);
}

// Notices at the menu (a time warning, the time-up notice, the sysop's F8 and a
// chat) go below it on both screens, never among the items.
void GoBelowMenu(Menu& m) {
  int row = m.rowBelow, column = 1;
  GotoXY(row, column);
}

void NoticeBelowMenu(Menu& m, int left) {
  GoBelowMenu(m);
  TimeWarnings(left);
  m.rowBelow = VideoCursorRow();
}

// A chat runs below the menu as at a prompt; the screens it scrolled are then
// cleared and the menu drawn again, its head first, on the rows it had, its bar
// where it was.
void ChatAtMenu(Menu& m) {
  GoBelowMenu(m);
  VideoShowCursor(true);
  InputLine("", 5, DoorInfo.ConstZero, 14);
  if (m.showHead) {
    m.showHead();
  } else {
    ClearScreen();
    NewLines(m.places[1].row - 1);
  }
  VideoShowCursor(false);
  DrawMenu(m);
}

// The sysop's extended keys: true when the key was one (and has been acted on).
bool TakeSysopKey(Menu& m, const std::string& key) {
  if (key.size() < 2 || key[0] != '\0') return false;
  if (static_cast<unsigned char>(key[1]) == ScanF10) {
    ChatAtMenu(m);
    return true;
  }
  if (!IsSysopKey(key)) return false;
  if (static_cast<unsigned char>(key[1]) == ScanF8) GoBelowMenu(m);
  SysopKey(key);  // F8 does not return
  return true;
}

// The menu gives no time warnings while it waits, but it ends the run when the
// time is up, so a caller left at the menu cannot keep the node past the limit.
// Each wake (one a minute at least) also redraws the sysop's status rows, so
// the clock and the time left do not stand still while the caller sits here.
void EndRunWhenTimeIsUp(Menu& m) {
  const int left = RefreshTimeLeft();
  if (left <= 0) NoticeBelowMenu(m, left);
  StatusLine();
  VideoShowCursor(false);
}

// A bar move prints the items again, and that output may raise a warning: it is
// given below the menu first.
void WarnBeforeBarMove(Menu& m) {
  const int left = RefreshTimeLeft();
  if (TimeWarningDue(left)) NoticeBelowMenu(m, left);
}

constexpr char ScanUp = 72, ScanDown = 80;

// A cursor key as the bar's own keys; any other extended key as nothing.
std::string LocalMenuKey(const std::string& key) {
  if (key.empty() || key[0] != '\0') return key;
  if (key.size() > 1 && key[1] == ScanUp) return "-";
  if (key.size() > 1 && key[1] == ScanDown) return "+";
  return "";
}

// The caller's escape sequence is one key, never the digits inside it.
std::string RemoteMenuKey(const std::string& key) {
  if (key != "\x1b") return key;
  switch (ReadRemoteSequence()) {
    case SequenceKey::Up: return "-";
    case SequenceKey::Down: return "+";
    default: return key;  // a lone Escape, or a sequence: no menu key
  }
}

// One key from either side that is a menu key, the sysop's keys acted on.
// Meanwhile the local cursor stands below the menu, so that a carrier loss or a
// hang-up found here shows its notice and the good-bye there, not over the items.
std::string NextMenuKey(Menu& m) {
  const int row = VideoCursorRow(), column = VideoCursorColumn();
  for (;;) {
    VideoSetCursor(m.rowBelow, 1);
    const KeyPress key = NextKey(NoKeyDeadline, [&m] { EndRunWhenTimeIsUp(m); });
    DoorInfo.InputText = key.text;
    if (key.from == KeySide::Local && TakeSysopKey(m, key.text)) continue;
    // The caller's key may read the rest of a sequence.
    std::string menuKey =
        key.from == KeySide::Local ? LocalMenuKey(key.text) : RemoteMenuKey(key.text);
    VideoSetCursor(row, column);
    return menuKey;
  }
}

// The leading number of the key text, 0 when there is none.
int LeadingNumber(const std::string& key) {
  int value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 100000) break;
  }
  return value;
}

}  // namespace

void LightbarMenu(const std::vector<std::string>& items, int centre, int itemColour,
                  int count, std::string& prompt, int promptColour, int& choice,
                  const std::function<void()>& showHead) {
  assert(count >= 1 && count < static_cast<int>(items.size()));
  Menu m{items, centre, itemColour, count, prompt, promptColour, showHead,
         std::vector<ItemPlace>(count + 1)};
  VideoShowCursor(false);
  m.current = 1;
  DrawMenu(m);
  for (;;) {
    std::string key = NextMenuKey(m);
    int value = LeadingNumber(key);
    if (value > 0 && value <= count) {
      choice = value;
      break;
    }
    if (key == "\r") {
      choice = m.current;
      break;
    }
    if (key == "+" || key == "-") {
      WarnBeforeBarMove(m);
      RemoveBar(m);
      m.current += key == "+" ? 1 : -1;
      ShowBar(m);
    }
  }
  VideoShowCursor(true);
}
