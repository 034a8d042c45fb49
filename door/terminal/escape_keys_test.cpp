// The caller's escape sequences read after their ESC on the simulated line:
// which key each is, and which byte the next read takes.
#include "door/terminal/escape_keys.h"

#include <string>

#include "door/dos/clock.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/next_key.h"
#include "door/terminal/remote.h"

namespace {

class EscapeKeysTest : public KitTest {};

TEST_F(EscapeKeysTest, ASequenceIsReadWholeAndAByteNotOfItCountsAsItself) {
  const struct {
    const char* what;
    std::string after;  // typed at once after the ESC
    SequenceKey key;
    std::string next;  // the keys read after the sequence
  } cases[] = {
      {"cursor up, both forms", "[Ax", SequenceKey::Up, "x"},
      {"cursor down, SS3", "OBx", SequenceKey::Down, "x"},
      {"a cursor key with a modifier is no bar move", "[1;5Ax", SequenceKey::Other, "x"},
      {"a function key", "[21~x", SequenceKey::Other, "x"},
      {"Alt and a key", "7x", SequenceKey::Other, "x"},
      {"a window title to its BEL", "]0;TITLE\x07x", SequenceKey::Other, "x"},
      {"a title to its ST", "]2;T\x1b\\x", SequenceKey::Other, "x"},
      {"Enter right behind", "\rx", SequenceKey::Other, "\rx"},
      {"Enter inside a CSI", "[1\rx", SequenceKey::Other, "\rx"},
      {"DEL inside a CSI", "[1\x7fx", SequenceKey::Other, "\bx"},
      {"a bell inside a CSI", "[1\x07x", SequenceKey::Other, "\x07x"},
      {"an 8-bit letter", "\x82x", SequenceKey::Other, "\x82x"},
      {"a second Escape starts again", "\x1b[A", SequenceKey::Other, "\x1b[A"},
      {"nothing behind: a lone Escape", "", SequenceKey::None, ""},
  };
  StartRemoteRun(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line.Type(c.after);
    EXPECT_EQ(ReadRemoteSequence(), c.key);
    std::string next;
    for (std::string key; !(key = TakeRemoteKey()).empty();) next += key;
    EXPECT_EQ(next, c.next);
  }
}

// The rest of a sequence that comes after the sequence time is no part of it:
// the Escape counts as what arrived in time, and the late bytes as keys of
// their own.
TEST_F(EscapeKeysTest, ATailAfterTheSequenceTimeCountsAsKeys) {
  const struct {
    const char* what;
    std::string inTime, late;
    SequenceKey key;
  } cases[] = {
      {"the whole tail late: a lone Escape", "", "[A", SequenceKey::None},
      {"the final byte late: a sequence cut short", "[", "A", SequenceKey::Other},
      {"a string's end late", "]0;T", "\x07", SequenceKey::Other},
  };
  StartRemoteRun(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line.Type(c.inTime);
    const double start = ClockAbsoluteSeconds();
    EXPECT_EQ(ReadRemoteSequence(), c.key);
    EXPECT_GT(ClockAbsoluteSeconds(), start);  // it waited on the door clock
    line.Type(c.late);
    std::string next;
    for (std::string key; !(key = TakeRemoteKey()).empty();) next += key;
    EXPECT_EQ(next, c.late);
  }
}

// A sequence longer than any real one is given up: the rest counts as keys.
TEST_F(EscapeKeysTest, AnEndlessSequenceIsGivenUp) {
  StartRemoteRun(1);
  line.Type("]" + std::string(1000, 'A') + "\r");
  EXPECT_EQ(ReadRemoteSequence(), SequenceKey::Other);
  int left = 0;
  RemoteCharCount(left);
  EXPECT_GT(left, 700);
  EXPECT_LT(left, 1001);
}

}  // namespace
