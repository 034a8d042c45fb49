// Five minutes without a key end the run.
#pragma once

#include <string>

// Five minutes without a key end the run: at a prompt, and at a send the
// caller stopped taking.
constexpr double KeyboardTimeoutSeconds = 300;

// "Sorry, but your keyboard time has expired!", shown as the time-out ends the run.
extern const std::string KeyboardExpiredText;
// Five minutes without a key: the notice, the door log's line and the run's end.
[[noreturn]] void EndRunAtKeyboardTimeout();
