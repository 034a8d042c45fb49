// The printer menu: three items on the lightbar, four with the download.
#include "store/print_menu.h"

#include "door/terminal/lightbar_menu.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/download_tag_file.h"
#include "store/erase_tag_file.h"
#include "store/print_tag_file.h"
#include "store/separator_line.h"

const std::vector<std::string> PrinterMenuTexts = {
    "",
    "<1>......... Print Your Tagged Information To Local Printer   <",
    "<2>......... Erase Your Tagged Information For This Session   <",
    "<3>............. Quit This Menu And Return To The Main Menu   <",
    "<4>...... Download Your Tagged Information To Your Computer   <",
};

namespace {

void ShowPrinterMenuHead() {
  ClearScreen();
  NewLines(2);
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(1);
  PrintCentred("Quintaro Printer Selection Menu", 12);
  NewLines(2);
}

}  // namespace

void PrintMenu(const DownloadSetting& download) {
  for (;;) {
    ShowPrinterMenuHead();
    std::string prompt = "Use + and - to move and Enter to select or type the number";
    int choice = 0;
    const bool offered = DownloadOffered(download);
    LightbarMenu(PrinterMenuTexts, 1, 9, offered ? 4 : 3, prompt, 10, choice,
                 ShowPrinterMenuHead);
    NewLines(3);
    if (choice == 3) return;
    if (choice == 2) {
      EraseTagFile();
    } else if (choice == 4 && offered) {
      DownloadTagFile(download);
    } else {
      PrintTagFile();
    }
  }
}
