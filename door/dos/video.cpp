// The virtual PC text screen. Output advances the cursor like the BIOS does: a
// write into column 80 wraps at once, and a line end on the window's last row
// scrolls the window up one line. A cursor left outside the window (the status
// rows are drawn with a window of their own) moves down to the screen's last
// row and stays there; only the window ever scrolls.
#include "door/dos/video.h"

#include <algorithm>

#include "door/dos/console.h"

namespace {

VideoState screen;

int ClampTo(int value, int low, int high) { return std::clamp(value, low, high); }

ScreenCell& CellAt(int row, int column) { return screen.cells[row - 1][column - 1]; }

void Changed() { ConsoleOutputHappened(); }

// The cursor one row down; at the window's last row the window scrolls instead.
void LineFeed(uint8_t fillAttr) {
  if (screen.cursorRow == screen.windowBottom) {
    VideoScrollUp(screen.windowTop, 1, screen.windowBottom, ScreenColumns, 1, fillAttr);
  } else if (screen.cursorRow < ScreenRows) {
    ++screen.cursorRow;
  }
}

// Writes a glyph at the cursor and moves on, wrapping after column 80.
void PutGlyph(uint8_t ch, uint8_t attr, uint8_t fillAttr) {
  ScreenCell& cell = CellAt(screen.cursorRow, screen.cursorColumn);
  cell.ch = ch;
  cell.attr = attr;
  if (screen.cursorColumn < ScreenColumns) {
    ++screen.cursorColumn;
    return;
  }
  screen.cursorColumn = 1;
  LineFeed(fillAttr);
}

// Teletype and DOS output: CR, LF, BS and BEL act, every other byte is drawn.
void ControlledOutput(uint8_t ch, bool useCellAttr) {
  switch (ch) {
    case '\r':
      screen.cursorColumn = 1;
      break;
    case '\n':
      LineFeed(useCellAttr ? CellAt(screen.cursorRow, screen.cursorColumn).attr : screen.attr);
      break;
    case '\b':
      if (screen.cursorColumn > 1) --screen.cursorColumn;
      break;
    case '\a':
      ConsoleBell();  // the bell makes no cell: it rings the sysop's terminal
      break;
    default: {
      uint8_t attr = useCellAttr ? CellAt(screen.cursorRow, screen.cursorColumn).attr : screen.attr;
      PutGlyph(ch, attr, attr);
    }
  }
  Changed();
}

}  // namespace

VideoState& Video() { return screen; }

void VideoSetFoldedStatusRow(const VideoRow& row) {
  screen.folded.row = row;
  screen.folded.madeFrom = {screen.cells[ScreenRows - 2], screen.cells[ScreenRows - 1]};
  screen.folded.made = true;
  Changed();
}

const VideoRow& VideoLastRowOf24(const VideoState& state) {
  const FoldedStatusRow& folded = state.folded;
  const bool stands = folded.made && folded.madeFrom[0] == state.cells[ScreenRows - 2] &&
                      folded.madeFrom[1] == state.cells[ScreenRows - 1];
  return stands ? folded.row : state.cells[ScreenRows - 2];
}

void VideoReset() {
  screen = VideoState{};
  Changed();
}

void VideoSetColor(int foreground, int background) {
  uint8_t attr = (foreground & 0x0F) | ((background & 0x07) << 4);
  if (foreground & 0x10) attr |= 0x80;
  screen.attr = attr;
}

void VideoSetAttribute(uint8_t attr) { screen.attr = attr; }

void VideoSetCursor(int row, int column) {
  screen.cursorRow = ClampTo(row, 1, ScreenRows);
  screen.cursorColumn = ClampTo(column, 1, ScreenColumns);
}

int VideoCursorRow() { return screen.cursorRow; }
int VideoCursorColumn() { return screen.cursorColumn; }

void VideoShowCursor(bool visible) { screen.cursorVisible = visible; }

void VideoSetWindow(int top, int bottom) {
  top = ClampTo(top, 1, ScreenRows);
  bottom = ClampTo(bottom, 1, ScreenRows);
  if (top > bottom) std::swap(top, bottom);
  screen.windowTop = top;
  screen.windowBottom = bottom;
}

void VideoScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  top = ClampTo(top, 1, ScreenRows);
  bottom = ClampTo(bottom, 1, ScreenRows);
  left = ClampTo(left, 1, ScreenColumns);
  right = ClampTo(right, 1, ScreenColumns);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // the BIOS clears for 0
  // Row by row as spans: the file viewer scrolls the window once per line shown.
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row) {
    ScreenCell* to = &CellAt(row, left);
    int from = row + lines;
    if (from <= bottom)
      std::copy_n(&CellAt(from, left), width, to);
    else
      std::fill_n(to, width, ScreenCell{' ', attr});
  }
  Changed();
}

ScreenCell VideoReadCell() { return CellAt(screen.cursorRow, screen.cursorColumn); }

ScreenCell VideoCellAt(int row, int column) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return {};
  return CellAt(row, column);
}

std::string VideoRowText(int row) {
  std::string text;
  if (row < 1 || row > ScreenRows) return text;
  for (const ScreenCell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.ch);
  return text;
}

void VideoTeletype(uint8_t ch) { ControlledOutput(ch, true); }

void VideoDirectOutput(uint8_t ch) { ControlledOutput(ch, false); }

void VideoWrite(const std::string& text) {
  for (char ch : text) PutGlyph(static_cast<uint8_t>(ch), screen.attr, screen.attr);
  Changed();
}

void VideoNewLine() {
  screen.cursorColumn = 1;
  LineFeed(screen.attr);
  Changed();
}

void VideoClearWindow() {
  VideoScrollUp(screen.windowTop, 1, screen.windowBottom, ScreenColumns, 0, screen.attr);
  screen.cursorRow = screen.windowTop;
  screen.cursorColumn = 1;
}
