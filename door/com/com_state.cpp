// The driver's area, zeroed at program load like a DOS program's data.
#include "door/com/com_state.h"

#include <new>

namespace {

ComDriverState driverState;

}  // namespace

ComDriverState& ComState() { return driverState; }

void ComDriverReset() {
  driverState.~ComDriverState();
  new (&driverState) ComDriverState();
}
