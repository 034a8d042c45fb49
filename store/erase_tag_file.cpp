// Erasing the tag file, after the caller has seen which file goes.
#include "store/erase_tag_file.h"

#include "door/dos/dos_files.h"
#include "door/run/file_exists.h"
#include "door/terminal/door_log.h"
#include "store/tag_file.h"
#include "store/tag_file_screens.h"

void EraseTagFile() {
  const std::string name = TagFileName();
  if (FileExists(name) == 0) {
    ShowTagFileMissing("The File To Erease Was Not Found!  Did You Tag Some Information? ");
    return;
  }
  ShowTagFileStep("Erasing " + TagFileShownName() + "!");
  std::string error;
  if (!DosDeleteFile(name, error)) {
    LogDoorEvent("Tag file not erased: " + error);
    ShowTagFileTrouble(error);
  }
}
