// One character of a file display, translated through a table and shown on the
// local screen as DOS and the BIOS would show it. Rows 1-24 are the text area:
// a character that brings the cursor to row 25 scrolls rows 1-24 instead, so the
// status row 25 keeps what it holds. Positions here are 1-based, as video.h's.
#include "door/dos/dos_translated_char.h"

#include <algorithm>

#include "door/dos/video.h"

namespace {

constexpr int TextBottomRow = 24;
constexpr int LastColumn = 80;
constexpr uint8_t Hidden = 0x00, Tab = 0x09, Backspace = 0x08, FormFeed = 0x0C,
                  HiddenToo = 0xFF;

// A byte past the table's end shows as itself.
uint8_t Translated(uint8_t byte, const std::string& table) {
  return byte < table.size() ? static_cast<uint8_t>(table[byte]) : byte;
}

void Tabulate() {
  int column0 = VideoCursorColumn() - 1;
  int next0 = std::min((column0 & 0xF8) + 8, LastColumn - 1);
  VideoSetCursor(VideoCursorRow(), next0 + 1);
}

// One cell back (to the end of the row above from column 1; nowhere from the
// top-left), blanked there with the teletype and the cursor left on it.
void BackOverOne() {
  int row = VideoCursorRow(), column = VideoCursorColumn();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = LastColumn;
  }
  VideoSetCursor(row, column);
  VideoTeletype(' ');
  VideoSetCursor(row, column);
}

void ClearTextArea() {
  uint8_t attr = VideoReadCell().attr;
  VideoScrollUp(1, 1, TextBottomRow, LastColumn, 0, attr);
  VideoSetCursor(1, 1);
}

void KeepOffStatusRow() {
  if (VideoCursorRow() <= TextBottomRow) return;
  VideoSetCursor(TextBottomRow, VideoCursorColumn());
  uint8_t attr = VideoReadCell().attr;
  VideoScrollUp(1, 1, TextBottomRow, LastColumn, 1, attr);
}

}  // namespace

void ShowTranslatedChar(std::string& character, const std::string& table, int16_t& row,
                        int16_t& column) {
  if (!character.empty()) {
    uint8_t c = Translated(static_cast<uint8_t>(character[0]), table);
    character[0] = static_cast<char>(c);
    switch (c) {
      case Tab: Tabulate(); break;
      case Backspace: BackOverOne(); break;
      case FormFeed: ClearTextArea(); break;
      case Hidden:
      case HiddenToo: KeepOffStatusRow(); break;
      default:
        VideoDirectOutput(c);
        KeepOffStatusRow();
        break;
    }
  }
  row = static_cast<int16_t>(VideoCursorRow());
  column = static_cast<int16_t>(VideoCursorColumn());
}
