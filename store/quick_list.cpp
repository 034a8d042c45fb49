// The quick list: item numbers and short descriptions from the quick-list file,
// a page at a time up to each page pause. The list is one pass from the first
// line; a lookup always starts the list again at the top.
#include "store/quick_list.h"

#include <string>

#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/highlight.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "store/catalog_reader.h"
#include "store/end_of_data.h"
#include "store/item_lookup.h"
#include "store/quit_store.h"
#include "store/vendor_settings.h"

namespace {

CatalogReader ListReader;

enum class PageEnd { Pause, EndOfData, ReadFailed };
enum class PageAnswer { More, Information, Quit };

void ShowListTitle() {
  NewLines(1);
  std::string title = "<<< Quintaro Products By Item Number And Description >>>";
  CenterText(title);
  PrintLine(title, 0, 1, 12);
  NewLines(1);
}

// Lists up to the next page pause. A file that ends without "El_Fin" ends the
// list as that line would.
PageEnd ListPage() {
  std::string line;
  while (CatalogReadLine(ListReader, line)) {
    if (line == "El_Fin") return PageEnd::EndOfData;
    if (line == "Put_Pause") return PageEnd::Pause;
    if (line.compare(0, 3, "<<<") == 0) {
      PrintHighlighted("    Description    " + line, 12, 1);
    } else {
      PrintLine("Item Number " + line, 0, 1, 15);
    }
  }
  return ListReader.error.empty() ? PageEnd::EndOfData : PageEnd::ReadFailed;
}

PageAnswer AskAtPageEnd() {
  for (;;) {
    NewLines(1);
    int oneKey = -1;
    InputLine("Preee < M > For More Product(s), < I > For Information, < Q > To Quit! ", 0,
              oneKey, 15);
    if (DoorInfo.InputText == "M") return PageAnswer::More;
    if (DoorInfo.InputText == "I") return PageAnswer::Information;
    if (DoorInfo.InputText == "Q") return PageAnswer::Quit;
    PrintLine("Invalid Input Press < M >, < I >, Or < Q >", 0, 0, 12);
    Delay(2);
    EraseLine();
  }
}

void ShowReadFailure() {
  std::string error = ListReader.error;
  CloseQuickListReader();
  ShowCatalogUnreadable(error);
}

// One listing from the first line; true when it is to start again from the top
// (after a lookup), false when the caller goes back to the main menu.
bool ListFromTheTop() {
  ClearScreen();
  ShowListTitle();
  std::string error;
  if (!CatalogOpen(ListReader, QuickListFileName, error)) {
    ShowCatalogUnreadable(error);
    return false;
  }
  for (;;) {
    switch (ListPage()) {
      case PageEnd::Pause:
        break;
      case PageEnd::EndOfData:
        ShowEndOfData();
        return false;
      case PageEnd::ReadFailed:
        ShowReadFailure();
        return false;
    }
    switch (AskAtPageEnd()) {
      case PageAnswer::More:
        ClearScreen();
        ShowListTitle();
        break;
      case PageAnswer::Information:
        if (LookUpItem()) return true;
        CloseQuickListReader();
        return false;
      case PageAnswer::Quit:
        CloseQuickListReader();
        return false;
    }
  }
}

}  // namespace

void CloseQuickListReader() { CatalogClose(ListReader); }

void QuickList() {
  RegisterCatalogReaderCloser(CloseQuickListReader);
  while (ListFromTheTop()) {
  }
}
