// The quick list: item numbers and short descriptions from the quick-list file,
// a page at a time up to each page pause. The list is one pass from the first
// line; a lookup always starts the list again at the top.
#include "store/quick_list.h"

#include <string>

#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/highlight.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/catalog_reader.h"
#include "store/catalog_unreadable.h"
#include "store/end_of_data.h"
#include "store/item_lookup.h"
#include "store/quit_store.h"
#include "store/vendor_settings.h"

namespace {

CatalogReader ListReader;

// Ends the pass if one is open (end of data, a found lookup, the quits).
void CloseQuickListReader() { CatalogClose(ListReader); }

enum class PageEnd { Pause, EndOfData, ReadFailed };
enum class PageAnswer { More, Information, Quit };

void ShowListTitle() {
  NewLines(1);
  PrintCentred("<<< Quintaro Products By Item Number And Description >>>", 12);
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
    const std::string key =
        AskKey("Preee < M > For More Product(s), < I > For Information, < Q > To Quit! ", 15);
    if (key == "M") return PageAnswer::More;
    if (key == "I") return PageAnswer::Information;
    if (key == "Q") return PageAnswer::Quit;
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

// The lookup from a page end; true when the list is to start again from the
// top. The list's pass stays open beside the lookup's until the list starts
// over; a record found is shown with the list's pass already closed.
bool LookUpInformation() {
  switch (LookUpItem()) {
    case ItemLookup::NotFound:
      return true;
    case ItemLookup::Unreadable:
      return false;
    case ItemLookup::Found:
      break;
  }
  CloseQuickListReader();
  return ShowFoundItem();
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
        CloseQuickListReader();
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
        if (LookUpInformation()) return true;
        CloseQuickListReader();
        return false;
      case PageAnswer::Quit:
        CloseQuickListReader();
        return false;
    }
  }
}

}  // namespace

void QuickList() {
  RegisterCatalogReaderCloser(CloseQuickListReader);
  while (ListFromTheTop()) {
  }
}
