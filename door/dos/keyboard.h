// The PC keyboard: keys come as one character, or as code 0 followed by the
// scan code for an extended key (F1-F10 = 59-68, Alt-X = 45, Alt-N = 49).
#pragma once

#include <string>

constexpr int ScanF4 = 62, ScanF7 = 65, ScanF8 = 66, ScanF10 = 68;
constexpr int ScanAltX = 45, ScanAltN = 49;

// The next key without waiting: "" when none, one byte, or "\0" + scan code.
std::string KeyboardRead();
// Tests: keys the head-less keyboard will give. A text of several bytes is that
// many keys in order; a 0 byte and the byte after it are one extended key.
void KeyboardPush(const std::string& key);
// Tests: an extended key (code 0, then scanCode) the head-less keyboard will give.
void KeyboardPushExtended(int scanCode);
// Tests: a key that becomes available when the door clock reaches the absolute
// door second (ClockAbsoluteSeconds); a waiting door is woken then.
void KeyboardPushAt(double absoluteDoorSeconds, const std::string& key);
// Tests: every pushed and timed key dropped.
void KeyboardClear();
// The first waiting key that matches, taken out of its turn ("" when none); keys
// typed at the console meanwhile are queued first, the others keep their order.
std::string KeyboardTakeFirst(bool (*matches)(const std::string& key));
// A pushed key, a timed key that is due, or a console key already read is waiting.
bool KeyboardKeyWaiting();
// The absolute door second of the next timed key, or 0 when none is pending.
double KeyboardNextTimedKey();
