// The weekday as DOS's get-date gives it (0 Sunday .. 6 Saturday), counted from 1.
#include "door/dos/dos_weekday.h"

#include "door/dos/clock.h"

void GetWeekday(int16_t& result) { result = static_cast<int16_t>(ClockWeekday() + 1); }
