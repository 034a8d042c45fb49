// The ncurses console: draws the virtual screen on the terminal device (never on
// standard I/O, which may be the caller's line) and reads the local keys from it.
// Only cells that changed since the last draw are sent. CP437 bytes become their
// Unicode glyphs, so no byte can reach the terminal as a control sequence;
// where the locale cannot show a glyph (LANG=C), an ASCII stand-in is drawn
// instead. A terminal of 80x24 shows rows 1-23 and, in its last row, the two
// status rows folded into one; the end of the run says once that 80x25 shows
// both. A smaller terminal gets the reason instead of a screen cut off at its
// edges, until it is large enough; a key pressed then ends the door. A resize
// (SIGWINCH) wakes the waiting door, which draws for the new size at once.
//
// The last screen stays visible after the program ends, as a DOS program's does:
// where the terminal keeps an alternate screen that ending would wipe, the last
// screen is painted again on the normal screen once curses has let go. Either way
// its rows stay where they were, and the cursor is left at column 1 of the line
// below the last row used, so the shell's prompt starts on a line of its own. Only
// a screen that fills the terminal (a run's, with its status rows on a terminal of
// 25 rows) scrolls it by that one line; a start-up failure on row 1 stays there.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <deque>
#include <string>

#include "door/dos/console_backend.h"
#include "door/dos/console_glyphs.h"
#include "door/dos/console_keys.h"
#include "door/line/cp437.h"
#include "door/machine/machine_wake.h"

// Last: its capability macros (lines, width ...) would clash with names above.
#include <term.h>

namespace {

// PC colour number (0-7) to curses colour.
constexpr short PcToCursesColour[8] = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN,   COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW /* brown */, COLOR_WHITE};

constexpr int EscapeDelayMs = 25;  // a lone Escape is a key after this long
constexpr int FoldedRows = ScreenRows - 1;  // the two status rows shown as one

constexpr const char* FoldedHint =
    "80x24: the two status rows were shown as one; a terminal of 80x25 shows both.";

volatile sig_atomic_t resized = 0;

void OnResize(int) {
  resized = 1;
  RaiseMachineWake();
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (fd >= 0 && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// A string capability of the terminal, "" when it has none (0) or cancels it (-1).
// Written by the door itself, not through curses: its padding ("$<5>", a delay
// for hardware terminals) is taken out, or the terminal would show it as text.
std::string Capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  std::string text = s;
  for (size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

class CursesConsole : public ConsoleBackend {
 public:
  ~CursesConsole() override;
  bool Start(const std::string& device, std::string& error);
  bool Headless() const override { return false; }
  void Draw(const VideoState& screen) override;
  std::string ReadKey() override;
  int InputFd() const override { return gone_ ? -1 : inFd_; }
  bool Gone() const override { return gone_; }
  bool TooSmall() const override { return tooSmall_; }
  void Stop() override;
  void RestoreAfterCrash() override;
  void ReportFailure(const std::string&) override {}  // it is on the screen
  void Bell() override {
    if (!stopped_) beep();  // curses flashes the screen on a terminal without a bell
  }

 private:
  void SetUpColours();
  void DrawCell(int row, int column, const ScreenCell& cell);
  void FindShowableGlyphs();
  void FollowResize();
  int Frame(const VideoState& screen, std::array<VideoRow, ScreenRows>& frame) const;
  attr_t CellAttributes(uint8_t attr, short& pair) const;
  void PaintOnNormalScreen(int usedRows);
  int UsedRows() const;
  int NextRawKey(wint_t& key);  // wget_wch result, or ERR
  void ReadAfterEscape();
  bool SkipUnknownSequence(wint_t introducer);
  void Queue(const std::string& key);
  bool TerminalGone() const;

  SCREEN* screen_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  int inFd_ = -1, outFd_ = -1;
  termios savedModes_{};
  bool haveSavedModes_ = false;
  bool stopped_ = false;
  bool gone_ = false;  // hung up or at end of file
  bool sixteenColours_ = false;
  bool colours_ = false;
  bool alternateScreen_ = false;
  std::array<VideoRow, ScreenRows> drawn_{};  // the rows as the terminal shows them
  int drawnRows_ = 0;
  bool drawnValid_ = false;
  int cursorShown_ = -1;
  std::deque<std::string> pending_;  // PC keys read but not yet given
  std::string crashReset_;  // written from a crash signal: attributes off, cursor on
  std::array<bool, 256> showable_{};  // the locale can show the byte's glyph
  bool tooSmall_ = false;              // the terminal is too small: the reason is up
  bool foldedShown_ = false;           // the status rows were shown as one
};

bool CursesConsole::Start(const std::string& device, std::string& error) {
  inFd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (inFd_ < 0) {
    error = device + ": " + std::strerror(errno);
    return false;
  }
  outFd_ = fcntl(inFd_, F_DUPFD_CLOEXEC, 0);
  in_ = fdopen(inFd_, "r");
  out_ = outFd_ >= 0 ? fdopen(outFd_, "w") : nullptr;
  if (!in_ || !out_) {
    error = "cannot open the terminal";
    return false;
  }
  haveSavedModes_ = tcgetattr(inFd_, &savedModes_) == 0;
  // Ours before curses starts, so curses installs none of its own: the wake
  // lets a waiting door redraw at once.
  struct sigaction action {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  // Glyphs need a UTF-8 (or at least the user's) character set.
  if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C.UTF-8");
  FindShowableGlyphs();
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    error = "TERM is not set";
    return false;
  }
  screen_ = newterm(nullptr, out_, in_);
  if (!screen_) {
    error = std::string("unknown terminal type ") + term;
    return false;
  }
  set_term(screen_);
  alternateScreen_ = !Capability("smcup").empty();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(EscapeDelayMs);
  leaveok(stdscr, FALSE);
  SetUpColours();
  for (const char* cap : {"sgr0", "cnorm"}) crashReset_ += Capability(cap);
  crashReset_ += "\r\n";
  return true;
}

void CursesConsole::SetUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  colours_ = true;
  sixteenColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
  for (int background = 0; background < 8; ++background) {
    if (sixteenColours_) {
      for (int foreground = 0; foreground < 16; ++foreground)
        init_pair(1 + foreground + 16 * background,
                  PcToCursesColour[foreground & 7] + (foreground & 8),
                  PcToCursesColour[background]);
    } else {
      for (int foreground = 0; foreground < 8; ++foreground)
        init_pair(1 + foreground + 8 * background, PcToCursesColour[foreground],
                  PcToCursesColour[background]);
    }
  }
}

// Attribute byte to curses attributes and colour pair. Without 16 colours the
// bright half is drawn bold; without colours, a background shows as reverse.
attr_t CursesConsole::CellAttributes(uint8_t attr, short& pair) const {
  int foreground = attr & 0x0F, background = (attr >> 4) & 0x07;
  attr_t result = (attr & 0x80) ? A_BLINK : A_NORMAL;
  if (!colours_) {
    pair = 0;
    if (background) result |= A_REVERSE;
    if (foreground & 8) result |= A_BOLD;
    return result;
  }
  if (sixteenColours_) {
    pair = static_cast<short>(1 + foreground + 16 * background);
  } else {
    pair = static_cast<short>(1 + (foreground & 7) + 8 * background);
    if (foreground & 8) result |= A_BOLD;
  }
  return result;
}

// A glyph the locale has no character for would be drawn blank or as an escape
// of curses' own: those bytes get stand-ins.
void CursesConsole::FindShowableGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    char encoded[MB_LEN_MAX];
    std::wctomb(nullptr, 0);
    const wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(byte)));
    showable_[byte] = std::wctomb(encoded, glyph) > 0;
  }
}

void CursesConsole::DrawCell(int row, int column, const ScreenCell& cell) {
  short pair = 0;
  attr_t attributes = CellAttributes(cell.attr, pair);
  if (!showable_[cell.ch]) {
    const chtype shown = static_cast<unsigned char>(AsciiStandInForCp437(cell.ch));
    mvaddch(row, column, shown | attributes | COLOR_PAIR(pair));
    return;
  }
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
  cchar_t drawn;
  setcchar(&drawn, glyph, attributes, pair, nullptr);
  mvadd_wch(row, column, &drawn);  // the bottom-right cell reports ERR yet is drawn
}

// A resize the signal told of: curses learns the new size, and everything is
// drawn again.
void CursesConsole::FollowResize() {
  if (!resized) return;
  resized = 0;
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  if (COLS >= ScreenColumns && LINES >= FoldedRows) tooSmall_ = false;  // keys are keys again
  drawnValid_ = false;
  clear();
}

// The rows the terminal shows for the screen, and how many: all 25; at 24 rows
// the last one folded; in a smaller terminal the reason, wrapped to its width.
int CursesConsole::Frame(const VideoState& screen, std::array<VideoRow, ScreenRows>& frame) const {
  if (COLS >= ScreenColumns && LINES >= ScreenRows) {
    frame = screen.cells;
    return ScreenRows;
  }
  if (COLS >= ScreenColumns && LINES == FoldedRows) {
    std::copy(screen.cells.begin(), screen.cells.begin() + FoldedRows - 1, frame.begin());
    frame[FoldedRows - 1] = VideoLastRowOf24(screen);
    return FoldedRows;
  }
  const std::string needs = "The console needs 80x25 (80x24 at least);";
  const std::string has =
      "this terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
  const std::string what = "Make it larger to go on, or press a key to end the door.";
  const int width = std::clamp(COLS, 1, ScreenColumns);
  const int height = std::clamp(LINES, 1, ScreenRows);
  frame = {};
  int row = 0;
  for (const std::string& text : {needs, has, what}) {
    // Broken at blanks where a word would not fit, so each line reads whole.
    size_t at = 0;
    while (at < text.size() && row < height) {
      size_t end = std::min(text.size(), at + static_cast<size_t>(width));
      if (end < text.size()) {
        const size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank > at) end = blank;
      }
      for (size_t i = at; i < end; ++i) frame[row][i - at].ch = static_cast<uint8_t>(text[i]);
      ++row;
      at = end;
      while (at < text.size() && text[at] == ' ') ++at;
    }
  }
  return height;
}

void CursesConsole::Draw(const VideoState& screen) {
  if (stopped_) return;
  FollowResize();
  std::array<VideoRow, ScreenRows> frame;
  const int rows = Frame(screen, frame);
  tooSmall_ = rows < FoldedRows || COLS < ScreenColumns;
  if (rows == FoldedRows && !tooSmall_) foldedShown_ = true;
  if (rows != drawnRows_) drawnValid_ = false;
  const int width = std::min(COLS, ScreenColumns);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < width; ++column) {
      const ScreenCell& cell = frame[row][column];
      if (drawnValid_ && drawn_[row][column] == cell) continue;
      DrawCell(row, column, cell);
    }
  drawn_ = frame;
  drawnRows_ = rows;
  drawnValid_ = true;
  int show = screen.cursorVisible && !tooSmall_ ? 1 : 0;
  if (show != cursorShown_ && curs_set(show) != ERR) cursorShown_ = show;
  int row = screen.cursorRow - 1, column = screen.cursorColumn - 1;
  if (!tooSmall_ && row < rows && column < width) move(row, column);
  refresh();
}

int CursesConsole::NextRawKey(wint_t& key) {
  int kind = wget_wch(stdscr, &key);
  if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
    // A new size: everything is drawn again at the next refresh.
    drawnValid_ = false;
    clear();
    return NextRawKey(key);
  }
  return kind;
}

// Curses key codes to PC scan codes.
struct CursesKeyScan {
  int key;
  int scan;
};
constexpr CursesKeyScan CursesKeyTable[] = {
    {KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75},  {KEY_RIGHT, 77},
    {KEY_HOME, 71},  {KEY_END, 79},   {KEY_PPAGE, 73}, {KEY_NPAGE, 81},
    {KEY_IC, 82},    {KEY_DC, 83},    {KEY_B2, 76},    // keypad centre
    {KEY_A1, 71},    {KEY_A3, 73},    {KEY_C1, 79},    {KEY_C3, 81},  // keypad corners
    {KEY_BTAB, 15},  // Shift-Tab
    {KEY_F(11), 133}, {KEY_F(12), 134},
};

std::string PcKeyForCursesKey(int key) {
  if (key == KEY_ENTER) return "\r";
  if (key == KEY_BACKSPACE) return "\b";
  if (key >= KEY_F(1) && key <= KEY_F(10)) return ExtendedKey(ScanF1 + key - KEY_F(1));
  // Shift-F1..F10: terminals report them as F13..F22
  if (key >= KEY_F(13) && key <= KEY_F(22)) return ExtendedKey(84 + key - KEY_F(13));
  for (const CursesKeyScan& entry : CursesKeyTable)
    if (entry.key == key) return ExtendedKey(entry.scan);
  return "";
}

std::string CursesConsole::ReadKey() {
  if (stopped_) return "";
  FollowResize();
  while (pending_.empty()) {
    wint_t key = 0;
    int kind = NextRawKey(key);
    if (kind == ERR) {
      gone_ = TerminalGone();
      return "";
    }
    if (kind == KEY_CODE_YES) {
      Queue(PcKeyForCursesKey(static_cast<int>(key)));
    } else if (key == 27) {
      ReadAfterEscape();
    } else {
      Queue(PcKeyForCharacter(static_cast<char32_t>(key)));
    }
  }
  std::string key = pending_.front();
  pending_.pop_front();
  return key;
}

// No key came: a terminal that hung up polls ready with an error or hang-up;
// one at end of file polls readable with nothing to read. Only curses reads
// the descriptor, so bytes it has not taken are still counted there.
bool CursesConsole::TerminalGone() const {
  pollfd terminal{inFd_, POLLIN, 0};
  if (poll(&terminal, 1, 0) <= 0) return false;
  if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  return (terminal.revents & POLLIN) && (ioctl(inFd_, FIONREAD, &waiting) != 0 || waiting == 0);
}

// ESC with a key right behind it (the terminal sent both at once) is Alt and
// that key; otherwise Escape itself.
void CursesConsole::ReadAfterEscape() {
  wint_t next = 0;
  int kind = NextRawKey(next);
  if (kind == OK && (next == '[' || next == 'O') && SkipUnknownSequence(next)) return;
  if (kind == OK) {
    std::string alt = PcKeyForAlt(static_cast<char32_t>(next));
    if (!alt.empty()) {
      Queue(alt);
      return;
    }
    Queue("\x1b");
    Queue(PcKeyForCharacter(static_cast<char32_t>(next)));
    return;
  }
  Queue("\x1b");
  if (kind == KEY_CODE_YES) Queue(PcKeyForCursesKey(static_cast<int>(next)));
}

// A key whose sequence the terminal description lacks arrives as its bytes:
// ESC [ parameters and a final byte, or ESC O and one byte. It is one key,
// taken whole: a cursor key in the other of the terminal's two modes (ESC [ B
// where the description says ESC O B) is that key, any other is given as
// nothing, so its digits never count as keys. ESC O with nothing behind it is
// Alt-O (false: not taken).
bool CursesConsole::SkipUnknownSequence(wint_t introducer) {
  constexpr int LongestSequence = 16;
  // final byte -> PC scan code, for sequences without parameters
  constexpr struct {
    wint_t final;
    int scan;
  } CursorFinals[] = {{'A', 72}, {'B', 80}, {'C', 77}, {'D', 75}, {'H', 71}, {'F', 79}};
  bool parameters = false;
  for (int length = 2; length < LongestSequence; ++length) {
    wint_t byte = 0;
    const int kind = NextRawKey(byte);
    if (kind == ERR) return introducer == '[';  // cut short: what came is dropped
    if (kind == KEY_CODE_YES) {                 // a key curses knows: the sequence ended
      Queue(PcKeyForCursesKey(static_cast<int>(byte)));
      return true;
    }
    if (introducer == 'O' || (byte >= 0x40 && byte <= 0x7E)) {
      for (const auto& cursor : CursorFinals)
        if (!parameters && cursor.final == byte) Queue(ExtendedKey(cursor.scan));
      return true;
    }
    if (byte < 0x20 || byte > 0x3F) {  // not of a sequence: a key of its own
      Queue(PcKeyForCharacter(static_cast<char32_t>(byte)));
      return true;
    }
    parameters = true;
  }
  return true;
}

void CursesConsole::Queue(const std::string& key) {
  if (!key.empty()) pending_.push_back(key);
}

// The rows down to the last one that holds anything.
int CursesConsole::UsedRows() const {
  for (int row = drawnRows_; row > 0; --row)
    for (const ScreenCell& cell : drawn_[row - 1])
      if (!(cell == ScreenCell{})) return row;
  return 0;
}

// Paints the last screen as lines of coloured text from the top of a cleared
// screen, for a terminal whose alternate screen took it away when curses ended.
// The last row gets no line end: on a terminal of 25 rows it would scroll.
void CursesConsole::PaintOnNormalScreen(int usedRows) {
  std::string text;
  const std::string normal = Capability("sgr0");
  const std::string setForeground = Capability("setaf"), setBackground = Capability("setab");
  const bool canColour = colours_ && !setForeground.empty() && !setBackground.empty();
  const std::string bold = Capability("bold"), blink = Capability("blink");
  int width = std::min(COLS > 0 ? COLS : ScreenColumns, ScreenColumns);
  text += Capability("clear");
  for (int row = 0; row < usedRows; ++row) {
    int last = width;
    while (last > 0 && drawn_[row][last - 1] == ScreenCell{}) --last;
    int current = -1;
    for (int column = 0; column < last; ++column) {
      const ScreenCell& cell = drawn_[row][column];
      if (cell.attr != current) {
        current = cell.attr;
        text += normal;
        int foreground = cell.attr & 0x0F, background = (cell.attr >> 4) & 0x07;
        if (canColour) {
          int bright = sixteenColours_ ? (foreground & 8) : 0;
          text += tiparm(setForeground.c_str(), PcToCursesColour[foreground & 7] + bright);
          text += tiparm(setBackground.c_str(), PcToCursesColour[background]);
        }
        if ((foreground & 8) && !(canColour && sixteenColours_)) text += bold;
        if (cell.attr & 0x80) text += blink;
      }
      char32_t glyph = Cp437ToUnicode(cell.ch);
      char utf8[8];
      std::mbstate_t state{};
      size_t length = std::wcrtomb(utf8, static_cast<wchar_t>(glyph), &state);
      if (length == static_cast<size_t>(-1)) {  // as drawn: the locale lacks the glyph
        utf8[0] = AsciiStandInForCp437(cell.ch);
        length = 1;
      }
      text.append(utf8, length);
    }
    text += normal;
    if (row + 1 < usedRows) text += "\r\n";
  }
  WriteAll(outFd_, text);
}

void CursesConsole::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (gone_) {
    // Nothing reaches a terminal that went away: let curses go without drawing.
    signal(SIGWINCH, SIG_DFL);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    return;
  }
  if (cursorShown_ != 1) curs_set(1);
  const int used = UsedRows();
  refresh();
  endwin();
  // On the last used row (painted anew, or placed there, since ending curses may
  // leave the cursor at the bottom), then one line end below it.
  if (alternateScreen_) {
    PaintOnNormalScreen(used);
  } else if (used > 0) {
    const std::string place = Capability("cup");
    if (!place.empty()) WriteAll(outFd_, tiparm(place.c_str(), used - 1, 0));
  }
  if (used > 0) WriteAll(outFd_, "\r\n");
  if (foldedShown_) WriteAll(outFd_, std::string(FoldedHint) + "\r\n");
  signal(SIGWINCH, SIG_DFL);
  delscreen(screen_);
  screen_ = nullptr;
  if (out_) fclose(out_);
  if (in_) fclose(in_);
  out_ = in_ = nullptr;
  inFd_ = outFd_ = -1;
}

CursesConsole::~CursesConsole() {
  if (screen_) Stop();
  if (out_) fclose(out_);
  else if (outFd_ >= 0) close(outFd_);
  if (in_) fclose(in_);
  else if (inFd_ >= 0) close(inFd_);
}

void CursesConsole::RestoreAfterCrash() {
  if (stopped_) return;
  if (haveSavedModes_) tcsetattr(inFd_, TCSANOW, &savedModes_);
  WriteAll(outFd_, crashReset_);
}

}  // namespace

std::unique_ptr<ConsoleBackend> MakeCursesConsole(const std::string& device, std::string& error) {
  auto console = std::make_unique<CursesConsole>();
  if (!console->Start(device, error)) return nullptr;
  return console;
}
