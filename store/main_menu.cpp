// The main menu, shown afresh each time a store function returns.
#include "store/main_menu.h"

#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "door/terminal/door_info.h"
#include "door/terminal/lightbar_menu.h"
#include "door/terminal/output.h"
#include "door/terminal/time_left.h"
#include "store/enter_message.h"
#include "store/keyword_search.h"
#include "store/print_menu.h"
#include "store/product_browser.h"
#include "store/quick_list.h"
#include "store/quit_store.h"
#include "store/separator_line.h"
#include "store/show_help.h"

const std::vector<std::string> MainMenuTexts = {
    "",
    "<1>............... View A List Of Products With Descriptions  <",
    "<2>...................... View A Quick List Of Products Only  <",
    "<3>..Search For Products By Description And Tag For Printing  <",
    "<4>... Enter A Message Or Comment About A Product Or Service  <",
    "<5>.......... Print Your Tagged Information To Lacal Printer  <",
    "<6>............................... Quintaro Help Information  <",
    "<7>................. Ouit Quintaro And Return To Vorlane BBS  <",
};

namespace {

using StoreFunction = void (*)();

// The function of each item; an empty slot returns straight to the menu.
const StoreFunction MainMenuFunctions[8] = {
    nullptr,    // unused
    BrowseProducts,  // 1
    QuickList,       // 2
    KeywordSearch,  // 3
    EnterMessage,  // 4
    nullptr,    // 5, the printer menu, run with the download setting
    ShowHelp,   // 6
    QuitStore,  // 7
};

void ShowMinutesLine() {
  int minutes = 0;
  MinutesLeft(minutes);
  PrintCentred(
      DoorInfo.UserName + ", You Have " + std::to_string(minutes) + " Minutes To Enjoy Quintaro",
      10);
}

void ShowMenuHead() {
  ClearScreen();
  NewLines(2);
  ShowMinutesLine();
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(1);
  PrintCentred("Quintaro Main Selection Menu", 12);
  NewLines(1);
}

void RunChoice(int choice, const DownloadSetting& download) {
  // A number outside the menu runs the first item.
  if (choice < 1 || choice > 7) choice = 1;
  if (choice == 5) {
    PrintMenu(download);
  } else if (MainMenuFunctions[choice] != nullptr) {
    MainMenuFunctions[choice]();
  }
}

}  // namespace

int ChooseFromMainMenu() {
  ShowMenuHead();
  std::string prompt = "Use + and - to move and Enter to select or type the number";
  int choice = 0;
  // After a chat at the menu its whole screen comes back, with the minutes the
  // chat credited.
  LightbarMenu(MainMenuTexts, 1, 9, 7, prompt, 10, choice, ShowMenuHead);
  return choice;
}

int MainMenuOnce(const DownloadSetting& download) {
  const int choice = ChooseFromMainMenu();
  NewLines(9);
  RunChoice(choice, download);
  return choice;
}

void MainMenu(const DownloadSetting& download) {
  for (;;) MainMenuOnce(download);
}
