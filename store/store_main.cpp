// Start of the store: the kit reads the configuration and the drop file (a
// download setting the environment gave unusable is logged then, once the log
// knows the node), the store sets its own fields of the door record, clears the node's tag file of an
// earlier run, proves the catalogue is the one shipped, greets the caller once
// and runs the main menu until the caller quits.
#include "store/store_main.h"

#include "door/run/configuration_file.h"
#include "door/run/door_start.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/output.h"
#include "store/catalog_check.h"
#include "store/main_menu.h"
#include "store/separator_line.h"
#include "store/tag_file.h"
#include "store/vendor_settings.h"
#include "store/welcome.h"

namespace {

void SetStoreFields() {
  DoorInfo.ProgramName = StoreProgramName;
  DoorInfo.ProgramVersion = StoreProgramVersion;
  DoorInfo.ShareLoaded = 1;  // whatever the start-up found
  DoorInfo.UpperCaseInput = 1;
}

void SetExitLines() {
  DoorInfo.ExitLine1 = StoreExitLine1;
  DoorInfo.ExitLine2 = StoreExitLine2;
  DoorInfo.ExitLine1Color = StoreExitLineColor;
  DoorInfo.ExitLine2Color = StoreExitLineColor;
}

}  // namespace

void StoreMain(const DownloadSetting& download) {
  DoorStart();
  if (!download.error.empty()) LogDoorEvent(download.error + "; no download is offered");
  SetStoreFields();
  ClearScreen();
  CloseConfigurationFile();
  RemoveLeftoverTagFile();
  SetExitLines();
  BuildSeparatorLine();
  CheckCatalogFiles();
  ShowWelcome(5);
  MainMenu(download);
}
