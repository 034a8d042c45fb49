// The product browser: one pass over the product file per call, so every call
// starts at the first record. Record starts become two empty lines, titles are
// centred, every other line is shown as stored; each record end pauses.
#include "store/product_browser.h"

#include <string>

#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/catalog_reader.h"
#include "store/catalog_unreadable.h"
#include "store/end_of_data.h"
#include "store/quit_store.h"
#include "store/separator_line.h"
#include "store/vendor_settings.h"

namespace {

CatalogReader BrowserReader;

// Ends the pass if one is open (its end, the caller's quit, the store's quit).
void CloseProductBrowserReader() { CatalogClose(BrowserReader); }

// The pause after a record: true for the next record, false to quit.
bool NextRecordWanted() {
  for (;;) {
    NewLines(2);
    PrintLine(SeparatorLine, 0, 1, 12);
    NewLines(1);
    const std::string key = AskKey("Press < M > For Next Product Or < Q > To Quit! ", 15);
    if (key == "M") return true;
    if (key == "Q") return false;
    PrintLine("Invalid Input Press < M > Or < Q >", 0, 0, 12);
    Delay(2);
    EraseLine();
  }
}

void ShowProductLine(const std::string& line) {
  if (line.compare(0, 3, "<<<") == 0) {
    PrintCentred(line, 10);
  } else {
    PrintLine(line, 0, 1, 10);
  }
}

}  // namespace

void BrowseProducts() {
  RegisterCatalogReaderCloser(CloseProductBrowserReader);
  ClearScreen();
  std::string error;
  if (!CatalogOpen(BrowserReader, ProductFileName, error)) {
    ShowCatalogUnreadable(error);
    return;
  }
  ClearScreen();
  std::string line;
  // A file that ends without "El_Fin" (or inside a record) ends the pass as that
  // line would.
  while (CatalogReadLine(BrowserReader, line) && line != "El_Fin") {
    if (line.compare(0, 2, "R#") == 0) {
      NewLines(2);
    } else if (line == "Simpre") {
      if (!NextRecordWanted()) {
        CloseProductBrowserReader();
        return;
      }
      ClearScreen();
    } else {
      ShowProductLine(line);
    }
  }
  if (!BrowserReader.error.empty()) {
    error = BrowserReader.error;
    CloseProductBrowserReader();
    ShowCatalogUnreadable(error);
    return;
  }
  CloseProductBrowserReader();
  ShowEndOfData();
}
