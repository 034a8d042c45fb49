// The PC's text screen: 25 rows by 80 columns of CP437 bytes with attributes, a
// cursor and a scrolling window, and the BIOS and DOS text services over it.
// Rows and columns are 1-based here (row 1 column 1 is the top-left cell); the
// window starts as rows 1-25. Attribute = foreground | background << 4 | blink 80h.
// Everything the door shows locally lands here; the console back-end draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

using VideoRow = std::array<ScreenCell, ScreenColumns>;

// What a host terminal of one row less (80x24) shows in its last row: the two
// status rows' fields in one. It stands only while rows 24 and 25 hold what they
// held when it was made; otherwise that terminal shows row 24 as it is.
struct FoldedStatusRow {
  VideoRow row{};
  std::array<VideoRow, 2> madeFrom{};
  bool made = false;
};

struct VideoState {
  std::array<VideoRow, ScreenRows> cells{};
  int cursorRow = 1, cursorColumn = 1;
  bool cursorVisible = true;
  int windowTop = 1, windowBottom = ScreenRows;
  uint8_t attr = 0x07;  // colour of text written with VideoWrite
  FoldedStatusRow folded;
};

// The one screen of the program (a value: tests copy and compare it).
VideoState& Video();
void VideoReset();  // blank screen, cursor home, window 1-25, colour 7

// Current text colour (foreground 0-15 on background 0-7; 16-31 blink).
void VideoSetColor(int foreground, int background);
void VideoSetAttribute(uint8_t attr);  // the same as one attribute byte

// Cursor (clamped to the screen).
void VideoSetCursor(int row, int column);
int VideoCursorRow();                // 1 .. 25
int VideoCursorColumn();             // 1 .. 80
void VideoShowCursor(bool visible);  // the cursor drawn or hidden

// The scrolling window: rows top..bottom; text output wraps and scrolls inside it.
void VideoSetWindow(int top, int bottom);

// BIOS scroll-up of a rectangle (lines 0 clears it), filled with attr.
void VideoScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attr);
// BIOS read of the character and attribute at the cursor.
ScreenCell VideoReadCell();
ScreenCell VideoCellAt(int row, int column);  // the cell at row, column
std::string VideoRowText(int row);  // the 80 bytes of a row
// Makes row the folded status row of rows 24 and 25 as they now stand.
void VideoSetFoldedStatusRow(const VideoRow& row);
// The row a terminal of 24 rows shows last: the folded status row while it
// stands, otherwise row 24.
const VideoRow& VideoLastRowOf24(const VideoState& state);
// BIOS teletype: writes the byte at the cursor in the cell's current attribute,
// handles CR, LF, BS and BEL, advances and scrolls the window.
void VideoTeletype(uint8_t ch);
// DOS direct console output: like teletype but in the current colour.
void VideoDirectOutput(uint8_t ch);
// Text at the cursor in the current colour; every byte is drawn as a glyph
// (control bytes too); wrap at column 80 and scroll inside the window.
void VideoWrite(const std::string& text);
// A line end: column 1 of the next row, scrolling the window at its bottom.
void VideoNewLine();
// Clears the window in the current colour's background and homes the cursor there.
void VideoClearWindow();
