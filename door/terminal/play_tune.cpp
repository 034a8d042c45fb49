// Music for an ANSI caller: ESC "[" + the music string + form feed, sent without
// showing it locally. The PC has no speaker here; the local console's bell
// stands in for the tune while the sysop has the page bell on.
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"

void PlayTune(const std::string& music, int enable) {
  if (DoorInfo.GraphicsMode == 0 || music.empty() || enable == 0) return;
  DoorInfo.RemoteOnly = 1;
  PrintLine("\x1b[" + music + "\x0c", 0, 0, -5);
  DoorInfo.RemoteOnly = 0;
  if (DoorInfo.PageBell == -1) VideoTeletype('\a');
}
