// The good-bye pieces are a list, shown one by one, so that a re-entered exit can
// finish the list instead of starting it again.
#include "door/run/goodbye_text.h"

#include <cstddef>
#include <string>
#include <vector>

#include "door/run/trailing_blanks.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"

namespace {

struct GoodbyePiece {
  double pauseBefore;  // seconds of Delay before the text
  std::string text;
  int colour;
  int newline;
};

// Names PCBoard whatever the drop-file kind.
const std::vector<GoodbyePiece> StandardGoodbye = {
    {0, "Closing Door ", 10, 0},
    {1, ". ", 13, 0},
    {1, ". ", 13, 0},
    {1, ". ", 13, 0},
    {0, "Click!", 12, 1},
    {0, "Returning you to PCBoard ", 14, 0},
    {0, ". . . ", 13, 0},
    {0, "Please wait ", 15, 0},
    {0, ". . .", 13, 1},
};

std::vector<GoodbyePiece> pieces;
std::size_t nextPiece = 0;

// 0 or a value that is no colour means the line's own default.
int ExitLineColour(float colour, int fallback) {
  if (colour == -5) return -5;
  if (colour < 1 || colour > 15) return fallback;
  return static_cast<int>(colour);
}

std::vector<GoodbyePiece> ChooseGoodbye() {
  if (DoorInfo.ExitLine1Color == -1) return {};
  if (WithoutTrailingBlanks(DoorInfo.ExitLine1).empty()) return StandardGoodbye;
  return {{0, DoorInfo.ExitLine1, ExitLineColour(DoorInfo.ExitLine1Color, 10), 1},
          {0, DoorInfo.ExitLine2, ExitLineColour(DoorInfo.ExitLine2Color, 13), 1}};
}

}  // namespace

void ShowGoodbye() {
  pieces = ChooseGoodbye();
  nextPiece = 0;
  ResumeGoodbye();
}

void ResumeGoodbye() {
  while (nextPiece < pieces.size()) {
    const GoodbyePiece piece = pieces[nextPiece++];
    if (piece.pauseBefore > 0) Delay(piece.pauseBefore);
    PrintLine(piece.text, 0, piece.newline, piece.colour);
  }
}
