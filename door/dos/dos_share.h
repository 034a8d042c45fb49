// The file-sharing set-up, as a door program calls it.
#pragma once

#include <cstdint>

// -1 when file sharing is loaded (DOS 3 or later answers), else 0.
void ShareInstalled(int16_t& flag);
// How often and how long a locked open is retried.
void SetShareRetry(int16_t& retries, int16_t& delay);
