// Test helpers for the store's screens. What a caller receives is written out
// here independently of the kit: the ANSI sequence of each colour, CR LF, the
// clear screen of an ANSI caller and the 25 line ends of a plain one, the blanks
// that centre a text, the echo of an answer, the erasing of a line. A watched
// line copies the console at the moment the caller has been sent a given text,
// so a message that is erased again can be checked on both screens.
#pragma once

#include <dirent.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/video.h"
#include "door/machine/simulated_line.h"
#include "door/terminal/door_info.h"

// The caller's colour sequences (ANSI callers only).
inline std::string SentColour(int colour) {
  static const char* const sequences[16] = {
      "\x1b[0;30m",   "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",
      "\x1b[0;31m",   "\x1b[0;35m",   "\x1b[0;33m",   "\x1b[0;37m",
      "\x1b[0;1;30m", "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
      "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "\x1b[0;1;37m",
  };
  return DoorInfo.GraphicsMode == 1 ? sequences[colour] : "";
}

inline std::string SentClear() {
  if (DoorInfo.GraphicsMode == 1) return "\x1b[2J\x1b[H";
  std::string ends;
  for (int line = 0; line < 25; ++line) ends += "\r\n";
  return ends;
}

inline std::string SentLineEnds(int count) {
  std::string ends;
  for (int line = 0; line < count; ++line) ends += "\r\n";
  return ends;
}

// A text in its colour, with its line end unless newline is false.
inline std::string SentLine(const std::string& text, int colour, bool newline = true) {
  return SentColour(colour) + text + (newline ? "\r\n" : "");
}

// The blanks that centre a trimmed text on 80 columns when the cursor is in
// column 1: the text starts in column (80 - length) / 2, rounded down.
inline std::string CentringBlanks(const std::string& text) {
  int column = static_cast<int>(std::floor((80.0 - static_cast<double>(text.size())) / 2));
  return std::string(column > 1 ? column - 1 : 0, ' ');
}

// A centred text as it stands on the row: without its own leading and trailing
// blanks, behind the centring blanks.
inline std::string Centred(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return CentringBlanks(trimmed) + trimmed;
}

inline std::string SentCentred(const std::string& text, int colour, bool newline = true) {
  return SentLine(Centred(text), colour, newline);
}

// An answer to a prompt: the prompt in its colour, the echo colour (light cyan,
// set for the echo and for the empty answer so far), what was echoed, and the
// line end that ends the answer.
inline std::string SentAnswer(const std::string& prompt, int colour, const std::string& echoed) {
  return SentColour(colour) + prompt + SentColour(11) + SentColour(11) + echoed + "\r\n";
}

// Erasing a line back from column columns + 1 to column 1.
inline std::string SentErase(int columns) {
  std::string bytes;
  for (int step = 0; step < columns; ++step) bytes += "\b \b";
  return bytes;
}

// Text in the highlighting colours (an ANSI caller gets every character after
// the sequence of its colour): brackets and what they hold, punctuation,
// capitals, small letters, digits. The state carries from one text to the next.
struct HighlightState {
  int colour = -1;  // -1: no colour set yet (a blank then goes without sequence)
  bool inBrackets = false;
};

inline std::string SentHighlighted(const std::string& text, int avoid, HighlightState& state,
                                   std::vector<int>* colours = nullptr) {
  auto oneOf = [](char ch, const std::string& set) { return set.find(ch) != std::string::npos; };
  std::string bytes;
  for (char ch : text) {
    if (ch != ' ') {
      bool classified = true;
      if (oneOf(ch, "{(<[")) {
        state.colour = 15;
        state.inBrackets = true;
      } else if (oneOf(ch, "})>]")) {
        state.colour = 15;
        state.inBrackets = false;
      } else if (oneOf(ch, ":!$*&+=")) {
        state.colour = 14;
      } else {
        classified = false;
        if (ch >= 'A' && ch <= 'Z') state.colour = avoid == 11 ? 14 : 11;
        if (ch >= 'a' && ch <= 'z') state.colour = avoid == 10 ? 13 : 10;
        if (ch >= '0' && ch <= '9') state.colour = avoid == 12 ? 9 : 12;
      }
      if (state.inBrackets && !classified) state.colour = 13;
    }
    if (DoorInfo.GraphicsMode == 1 && state.colour >= 0) bytes += SentColour(state.colour);
    bytes += ch;
    if (colours) colours->push_back(state.colour);
  }
  return bytes + "\r\n";
}

// One row of an expected console screen: its text from column 1 (trailing blanks
// dropped) and the colour of every cell that is not blank, or -1 not to check.
struct ScreenRowExpected {
  int row;
  std::string text;
  int colour;
};

inline std::string RowOf(const VideoState& screen, int row) {
  std::string text;
  for (const ScreenCell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

inline int ColourOf(const VideoState& screen, int row, int column) {
  return screen.cells[row - 1][column - 1].attr & 0x0F;
}

// Compares the text area (rows 1-23): the rows listed, every other row blank.
// Returns what differs, empty when the screen is as expected.
inline std::string ScreenDifferences(const VideoState& screen,
                                     const std::vector<ScreenRowExpected>& rows) {
  std::string differences;
  for (int row = 1; row <= 23; ++row) {
    const ScreenRowExpected* expected = nullptr;
    for (const ScreenRowExpected& r : rows)
      if (r.row == row) expected = &r;
    std::string text = RowOf(screen, row);
    std::string want = expected ? expected->text : "";
    if (text != want) {
      differences += "row " + std::to_string(row) + ": \"" + text + "\" instead of \"" + want + "\"\n";
      continue;
    }
    if (!expected || expected->colour < 0) continue;
    for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
      if (text[column - 1] == ' ') continue;
      int colour = ColourOf(screen, row, column);
      if (colour != expected->colour) {
        differences += "row " + std::to_string(row) + " column " + std::to_string(column) +
                       ": colour " + std::to_string(colour) + " instead of " +
                       std::to_string(expected->colour) + "\n";
        break;
      }
    }
  }
  return differences;
}

// Descriptors this process has open: a pass left open shows as one more.
inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// A simulated line that copies the console each time the bytes sent so far end
// with a watched text, with the door second and the open descriptors of that
// moment.
class WatchedLine : public SimulatedLine {
 public:
  struct Shot {
    std::string text;
    VideoState screen;
    double second;
    int descriptors;
  };

  void Watch(const std::string& text) { watched_.push_back(text); }

  bool Send(uint8_t byte) override {
    bool sent = SimulatedLine::Send(byte);
    recent_.push_back(static_cast<char>(byte));
    if (recent_.size() > 4096) recent_.erase(0, recent_.size() - 2048);
    for (const std::string& text : watched_) {
      if (recent_.size() >= text.size() &&
          recent_.compare(recent_.size() - text.size(), text.size(), text) == 0)
        shots.push_back({text, Video(), ClockAbsoluteSeconds(), OpenDescriptorCount()});
    }
    return sent;
  }

  // The copies taken when text was sent, in order.
  std::vector<const Shot*> ShotsOf(const std::string& text) const {
    std::vector<const Shot*> found;
    for (const Shot& shot : shots)
      if (shot.text == text) found.push_back(&shot);
    return found;
  }

  std::vector<Shot> shots;

 private:
  std::vector<std::string> watched_;
  std::string recent_;
};

// A catalogue file of the given bytes in the current directory.
inline void WriteCatalogFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Lines each ended by CR LF, as the vendor's files store them.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}
