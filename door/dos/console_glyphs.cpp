// ASCII stand-ins for the CP437 glyphs, by range of the code page.
#include "door/dos/console_glyphs.h"

namespace {

// 00h-1Fh: the glyphs of the control bytes (faces, suits, notes, arrows).
constexpr char LowGlyphs[] = " oov*cs*ooomfdd*><|!PS_|^v><L-^v";
// 80h-AFh: accented letters and signs, as their base letters.
constexpr char UpperLetters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";
// B0h-DFh: shades, box lines (single and double), blocks (upper half '"',
// lower half '_').
constexpr char BoxPieces[] =
    ".:%|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_##\"";
// E0h-FFh: Greek letters and mathematical signs; FFh, the no-break space, a blank.
constexpr char MathSigns[] = "aBGpSsutFTOd8fen=+><()/=o..Vn2# ";

}  // namespace

char AsciiStandInForCp437(uint8_t byte) {
  if (byte < 0x20) return LowGlyphs[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '^';  // the house
  if (byte < 0xB0) return UpperLetters[byte - 0x80];
  if (byte < 0xE0) return BoxPieces[byte - 0xB0];
  return MathSigns[byte - 0xE0];
}
