// The main menu, shown afresh each time a store function returns. Its items are
// written into the shared MenuItems every time, because the printer menu uses
// the same slots for its own three items.
#include "store/main_menu.h"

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

std::vector<std::string> MenuItems(8);
int MenuChoice = 0;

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
    PrintMenu,  // 5
    ShowHelp,   // 6
    QuitStore,  // 7
};

void FillMainMenuItems() {
  MenuItems.resize(8);
  for (int slot = 1; slot <= 7; ++slot) MenuItems[slot] = MainMenuTexts[slot];
}

void ShowMinutesLine() {
  int minutes = 0;
  MinutesLeft(minutes);
  std::string line =
      DoorInfo.UserName + ", You Have " + std::to_string(minutes) + " Minutes To Enjoy Quintaro";
  CenterText(line);
  PrintLine(line, 0, 1, 10);
}

void ShowMenuHead() {
  ClearScreen();
  NewLines(2);
  FillMainMenuItems();
  ShowMinutesLine();
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(1);
  std::string title = "Quintaro Main Selection Menu";
  CenterText(title);
  PrintLine(title, 0, 1, 12);
  NewLines(1);
}

void RunChoice(int choice) {
  // A number outside the menu runs the first item.
  if (choice < 1 || choice > 7) choice = 1;
  if (MainMenuFunctions[choice] != nullptr) MainMenuFunctions[choice]();
}

}  // namespace

void ChooseFromMainMenu() {
  ShowMenuHead();
  std::string prompt = "Use + and - to move and Enter to select or type the number";
  // After a chat at the menu its whole screen comes back, with the minutes the
  // chat credited.
  LightbarMenu(MenuItems, 1, 9, 7, prompt, 10, MenuChoice, ShowMenuHead);
}

void MainMenuOnce() {
  ChooseFromMainMenu();
  NewLines(9);
  RunChoice(MenuChoice);
}

void MainMenu() {
  for (;;) MainMenuOnce();
}
