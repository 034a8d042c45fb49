// The driver's area, zeroed at program load like a DOS program's data.
#include "door/com/com_state.h"

#include <new>

namespace com_state_detail {

ComDriverState driverState;

}  // namespace com_state_detail

using com_state_detail::driverState;

void ComDriverReset() {
  driverState.~ComDriverState();
  new (&driverState) ComDriverState();
}
