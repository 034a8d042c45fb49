// The utilities that hand over to a DOS routine: the weekday, the exit code and
// the byte reversal of a text.
#include "door/dos/dos_services.h"
#include "door/terminal/kit_utilities.h"

void DayOfWeek(int& result) {
  int16_t weekday = 0;
  GetWeekday(weekday);
  result = weekday;
}

void SetExitCode(int16_t& code) {
  if (code < 0 || code > 255) return;
  SetDosExitCode(code);
}

void ReverseText(std::string& text) { ReverseInPlace(text); }
