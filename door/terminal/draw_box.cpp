// DrawBox: a framed box with a shadow and lines of text inside, drawn on the
// local screen cell by cell while the same row is built for the remote, which
// PrintLine then sends alone (RemoteOnly). Rows top..bottom-1, columns
// left..right-1; the shadow is one column right and one row below.
#include "door/terminal/draw_box.h"

#include <string>
#include <vector>

#include "door/dos/video.h"
#include "door/terminal/ansi_colors.h"
#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

namespace {

const std::string Shadow = "\xB0";

struct FramePieces {
  std::string topLeft, horizontal, topRight, vertical, bottomRight, bottomLeft;
};

FramePieces PiecesForStyle(int style) {
  if (style == 1) return {"\xC9", "\xCD", "\xBB", "\xBA", "\xBC", "\xC8"};
  if (style == 2) return {"\xDA", "\xC4", "\xBF", "\xB3", "\xD9", "\xC0"};
  if (style > 2) {
    std::string code(1, static_cast<char>(style));
    return {code, code, code, code, code, code};
  }
  return {};
}

struct BoxColours {
  int frameFg, frameBg, fillFg, fillBg;  // PC colours, for the local screen
  std::string frameCode, fillCode, shadowCode;  // for the remote
};

// Moves both screens to a box row: by cursor sequence on an ANSI remote, by
// leading blanks on a plain one.
void PlaceRow(int row, int column, std::string& remoteLine) {
  if (DoorInfo.GraphicsMode == 1) {
    GotoXY(row, column);
    return;
  }
  DoorInfo.Indent = column;
  int pad = 0;
  IndentRemaining(pad);
  remoteLine.append(pad, ' ');
  VideoSetCursor(VideoCursorRow(), column);
}

void Put(std::string& remoteLine, const std::string& piece) {
  remoteLine += piece;
  ShowLocal(piece);
}

// Row i of H, W columns wide; the checks run in this order for every column.
void DrawRow(int i, int height, int width, const std::string& text, const FramePieces& f,
             const BoxColours& c, std::string& line) {
  bool edgeRow = i == 1 || i == height;
  for (int j = 1; j <= width; ++j) {
    bool edgeColumn = j == 1 || j == width;
    if (edgeColumn) {
      line += c.frameCode;
      VideoSetColor(c.frameFg, c.frameBg);
    }
    if (i == 1 && j == 1) Put(line, f.topLeft);
    if (i == 1 && j == width) Put(line, f.topRight);
    if (i == height && j == 1) Put(line, f.bottomLeft);
    if (i == height && j == width) Put(line, f.bottomRight);
    if (edgeRow && !edgeColumn) Put(line, f.horizontal);
    if (edgeColumn && !edgeRow) Put(line, f.vertical);
    if (!edgeRow && j == 2) {
      line += c.fillCode;
      VideoSetColor(c.fillFg, c.fillBg);
    }
    if (!edgeRow && !edgeColumn) Put(line, text.substr(j - 2, 1));
  }
}

}  // namespace

void DrawBox(int& top, int& left, int& bottom, int& right, int& frameFg, int& frameBg,
             int& fillFg, int& fillBg, int& style, int& /*ignored*/,
             const std::vector<std::string>& lines) {
  DoorInfo.RemoteOnly = 1;
  FramePieces pieces = PiecesForStyle(style);
  BoxColours colours{frameFg, frameBg, fillFg, fillBg, "", "", ""};
  AnsiColorPair(frameFg, frameBg, colours.frameCode);
  AnsiColorPair(fillFg, fillBg, colours.fillCode);
  colours.shadowCode = DoorInfo.AnsiCodes[7];
  if (DoorInfo.GraphicsMode != 1) colours.frameCode = colours.fillCode = colours.shadowCode = "";

  int height = bottom - top, width = right - left;
  for (int i = 1; i <= height; ++i) {
    VideoSetColor(7, 0);
    std::string line;
    PlaceRow(top + i - 1, left, line);
    std::string text = static_cast<size_t>(i - 1) < lines.size() ? lines[i - 1] : "";
    text.append(width > 0 ? width : 0, ' ');
    DrawRow(i, height, width, text, pieces, colours, line);
    if (i > 1) {
      line += colours.shadowCode;
      VideoSetColor(7, 0);
      Put(line, Shadow);
    }
    PrintLine(line, 0, 1, -5);
  }

  std::string line;
  PlaceRow(bottom, left + 2, line);
  line += colours.shadowCode;
  VideoSetColor(7, 0);
  for (int k = 1; k < width; ++k) Put(line, Shadow);
  PrintLine(line, 0, 1, -5);
  DoorInfo.RemoteOnly = 0;
}
