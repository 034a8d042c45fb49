// The reset touches every part that keeps state of the run, so it stands above
// them all and none of them needs another's reset.
#include "door/terminal/kit_reset.h"

#include "door/terminal/door_info.h"
#include "door/terminal/highlight.h"
#include "door/terminal/output_wait.h"
#include "door/terminal/remote.h"

void ResetKit() {
  ResetDoorInfo();
  ResetRemoteInput();
  ResetOutputDropped();
  ResetHighlight();
}
