// Reading an escape sequence's tail from the caller as the text filter parses
// it: CSI, SS3, ESC and a final byte (Alt and a key), ESC with intermediates,
// and the strings OSC, DCS, SOS, PM and APC up to their end. A byte that is no
// part of a sequence (a control such as Enter, an 8-bit character, a new ESC)
// ends it and is given back, so it counts as the key it is: a network link
// coalesces keys, and Escape then Enter in one packet must still end an answer.
#include "door/terminal/escape_keys.h"

#include <string>

#include "door/dos/clock.h"
#include "door/dos/wait.h"
#include "door/terminal/remote.h"
#include "door/terminal/text_input_filter.h"

namespace {

// How long the rest of a sequence may take after its ESC: a sequence comes in
// one piece, and a lone Escape should not wait long to count.
constexpr double SequenceSeconds = 0.25;
constexpr uint8_t Escape = 0x1B;

// The next byte of the sequence, or -1 when none came in time.
int NextByte(double deadline) {
  for (;;) {
    int count = 0;
    RemoteCharCount(count);
    if (count > 0) {
      std::string character;
      ReadRemoteChar(character);
      if (!character.empty()) return static_cast<unsigned char>(character[0]);
    }
    if (ClockAbsoluteSeconds() >= deadline) return -1;
    WaitForEvent(deadline);
  }
}

// The key of a whole sequence (the bytes after its ESC): only the plain
// cursor keys mean something; ESC [ 1 ; 5 A is not up.
SequenceKey KeyOf(const std::string& body) {
  if (body == "[A" || body == "OA") return SequenceKey::Up;
  if (body == "[B" || body == "OB") return SequenceKey::Down;
  return SequenceKey::Other;
}

}  // namespace

SequenceKey ReadRemoteSequence() {
  const double deadline = ClockAbsoluteSeconds() + SequenceSeconds;
  TextInputFilter filter;
  FilterTextByte(filter, Escape);
  std::string body;
  for (;;) {
    const int byte = NextByte(deadline);
    if (byte < 0) return body.empty() ? SequenceKey::None : SequenceKey::Other;
    // A new ESC starts a key of its own, except inside a string, which ends
    // with ESC and a backslash. The filter gives up a sequence past any real
    // one's length: what follows counts again, as it does here.
    const bool newEscape = byte == Escape && filter.state != TextInputFilter::State::String;
    if (newEscape || FilterTextByte(filter, static_cast<uint8_t>(byte)) != TextByte::Dropped) {
      UnreadRemoteChar(static_cast<char>(byte));
      return SequenceKey::Other;
    }
    body += static_cast<char>(byte);
    if (filter.state == TextInputFilter::State::Ground) return KeyOf(body);
  }
}
