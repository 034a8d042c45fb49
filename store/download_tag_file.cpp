// The download. The transfer program is handed a copy of the tag file taken
// under the lock tagging and printing use, never the file itself, so tagging
// on another run cannot change what is being sent. What went wrong is told to
// the caller in his words; the system's reason goes to the door log and, on the
// local screen, onto the row the caller sees blank.
#include "store/download_tag_file.h"

#include "door/dos/dos_files.h"
#include "door/run/file_exists.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/send_file_with_program.h"
#include "store/download_snapshot.h"
#include "store/tag_file.h"
#include "store/tag_file_screens.h"

namespace {

void ShowDownloadFailure(const std::string& text, const std::string& reason) {
  ShowTagFileScreen(text, 12);
  ShowLocalInColour(reason, 12);
  Delay(5);
}

SendFileOutcome SendCopy(const DownloadSetting& download, const std::string& contents) {
  std::string path, error;
  if (!MakeDownloadSnapshot(TagFileName(), contents, path, error))
    return {SendFileEnd::NotStarted, error};
  ShowTagFileScreen("Sending " + TagFileShownName() + " By ZMODEM Now!  Start Your Download!",
                    10);
  SendFileOutcome outcome = SendFileWithProgram(download.command, path);
  RemoveDownloadSnapshot();
  return outcome;
}

}  // namespace

bool DownloadOffered(const DownloadSetting& download) {
  return !download.command.empty() && DoorInfo.BaudRate != 1;
}

void DownloadTagFile(const DownloadSetting& download) {
  const std::string name = TagFileName();
  if (FileExists(name) == 0) {
    ShowTagFileMissing("The File To Download Was Not Found!  Did You Tag Some Information? ");
    return;
  }
  std::string contents, error;
  if (!DosReadFile(name, contents, error)) {
    LogDoorEvent("Tag file not read for the download: " + error);
    ShowTagFileTrouble(error);
    return;
  }
  const SendFileOutcome outcome = SendCopy(download, contents);
  switch (outcome.end) {
    case SendFileEnd::Sent:
      ShowTagFileStep("Your Tagged Information Was Sent!");
      return;
    case SendFileEnd::NotStarted:
      LogDoorEvent("Download not started: " + outcome.reason);
      ShowDownloadFailure("The Download Could Not Be Started!", outcome.reason);
      return;
    case SendFileEnd::Incomplete:
      LogDoorEvent("Download not completed: " + outcome.reason);
      ShowDownloadFailure("The Download Was Not Completed!", outcome.reason);
      return;
  }
}
