// A pause on the door clock that watches the carrier. It sleeps until the end of
// the pause or until the line has something to say, whichever comes first.
#include "door/terminal/delay.h"

#include <cmath>

#include "door/dos/clock.h"
#include "door/dos/wait.h"
#include "door/terminal/remote.h"

void Delay(double seconds) {
  // Counted from the whole second the pause began, as the kit counts pauses; the
  // absolute clock makes a pause across midnight need no special case.
  const double deadline = std::floor(ClockAbsoluteSeconds()) + seconds;
  for (;;) {
    RequireCarrier();
    if (ClockAbsoluteSeconds() >= deadline) return;
    WaitForLineEvent(deadline);
  }
}
