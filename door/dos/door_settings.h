// The settings a door program runs with (DOOR_COM1, DOOR_COM2, DOOR_CONSOLE,
// DOOR_LPT1, DOOR_CLOCK, DOOR_LOCK_WAIT, DOOR_DOWNLOAD, or their options on the command line), read once where
// the program starts and handed to the PC platform, which gives each part to the
// piece that uses it. Nothing below the start asks the environment again.
#pragma once

#include <string>

#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/download_setting.h"
#include "door/line/line_setting.h"

struct DoorSettings {
  LineSetting com1, com2;
  ConsoleSetting console;
  std::string printer;  // a path or "|command"; "" is the default
  ClockSetting clock;
  LockWaitSetting lockWait;
  DownloadSetting download;  // the caller's download program; empty: none
};
