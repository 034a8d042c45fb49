// The weekday as DOS gives it.
#pragma once

#include <cstdint>

// Today's weekday, 1 Sunday .. 7 Saturday.
void GetWeekday(int16_t& result);
