// The printer menu: three items on the lightbar, in the slots the main menu
// uses too (the main menu writes its own items back each time it is shown).
#include "store/print_menu.h"

#include "door/terminal/lightbar_menu.h"
#include "door/terminal/output.h"
#include "store/main_menu.h"
#include "store/separator_line.h"

const std::vector<std::string> PrinterMenuTexts = {
    "",
    "<1>......... Print Your Tagged Information To Local Printer   <",
    "<2>......... Erase Your Tagged Information For This Session   <",
    "<3>............. Quit This Menu And Return To The Main Menu   <",
};

namespace {

void ShowPrinterMenuHead() {
  ClearScreen();
  NewLines(2);
  MenuItems.resize(8);
  for (int slot = 1; slot <= 3; ++slot) MenuItems[slot] = PrinterMenuTexts[slot];
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(1);
  std::string title = "Quintaro Printer Selection Menu";
  CenterText(title);
  PrintLine(title, 0, 1, 12);
  NewLines(2);
}

}  // namespace

void PrintMenu() {
  for (;;) {
    ShowPrinterMenuHead();
    std::string prompt = "Use + and - to move and Enter to select or type the number";
    LightbarMenu(MenuItems, 1, 9, 3, prompt, 10, MenuChoice, ShowPrinterMenuHead);
    NewLines(3);
    if (MenuChoice == 3) return;
    if (MenuChoice == 2) {
      EraseTagFile();
    } else {
      PrintTagFile();
    }
  }
}
