// Reading an escape sequence's tail from the caller: CSI (ESC [, parameter
// bytes 30h-3Fh, intermediates 20h-2Fh, a final byte 40h-7Eh), SS3 (ESC O and
// one byte), or ESC with one other byte (Alt and a key).
#include "door/terminal/escape_keys.h"

#include <string>

#include "door/dos/clock.h"
#include "door/dos/wait.h"
#include "door/terminal/remote.h"

namespace {

// How long the rest of a sequence may take after its ESC: a sequence comes in
// one piece, and a lone Escape should not wait long to count.
constexpr double SequenceSeconds = 0.25;
// The longest sequence read: longer ones end here, the rest read as keys of
// their own (and ignored or stored, as any byte).
constexpr int LongestSequence = 16;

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

SequenceKey CursorKey(int final) {
  if (final == 'A') return SequenceKey::Up;
  if (final == 'B') return SequenceKey::Down;
  return SequenceKey::Other;
}

}  // namespace

SequenceKey ReadRemoteSequence() {
  const double deadline = ClockAbsoluteSeconds() + SequenceSeconds;
  const int introducer = NextByte(deadline);
  if (introducer < 0) return SequenceKey::None;
  if (introducer == 'O') {
    const int final = NextByte(deadline);
    return final < 0 ? SequenceKey::Other : CursorKey(final);
  }
  if (introducer != '[') return SequenceKey::Other;
  bool plain = true;  // no parameters: ESC [ A is up, ESC [ 1 ; 5 A is not
  for (int length = 2; length < LongestSequence; ++length) {
    const int byte = NextByte(deadline);
    if (byte < 0) return SequenceKey::Other;
    if (byte >= 0x40 && byte <= 0x7E) return plain ? CursorKey(byte) : SequenceKey::Other;
    if (byte < 0x20 || byte > 0x3F) return SequenceKey::Other;  // not of a sequence: it ends here
    plain = false;
  }
  return SequenceKey::Other;
}
