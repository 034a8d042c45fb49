// The one key wait of the terminal: the next key from the local keyboard or the
// caller's line, whichever side has one first. Every wait for a key (a prompt,
// a menu) goes through NextKey: the hang-up check and the waiter's own checks
// run before each look, and between looks the door sleeps in the platform until
// a key, a byte from the line, the next clock minute or the deadline.
#pragma once

#include <functional>
#include <string>

// NextKey's deadline when only a key ends the wait.
constexpr double NoKeyDeadline = 0;

enum class KeySide { None, Local, Remote };

struct KeyPress {
  KeySide from = KeySide::None;
  // Local: one character, or code 0 and a scan code. Remote: one character.
  std::string text;
};

// A character the caller has sent, "" when none waits (or in a local run);
// DEL, which most of today's terminals send for their backspace key, comes as
// Backspace.
std::string TakeRemoteKey();
// The next key, the local keyboard looked at first; before each look the
// hang-up check, then beforeEachLook. A deadline (absolute door second) that
// passes gives KeySide::None; NoKeyDeadline waits for a key only.
KeyPress NextKey(double deadline, const std::function<void()>& beforeEachLook);
// A local key without waiting: got 1 and the key (one character, or code 0 and
// a scan code), or got 0.
void PollLocalKey(int& got, std::string& key);
