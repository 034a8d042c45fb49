// Item lookup: a pass of its own over the product file for every lookup, beside
// the quick list's pass. The key is the record-start line as the file stores it,
// compared exactly, so "R#005 " or "r#005" is never found.
#include "store/item_lookup.h"

#include <cstdlib>

#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/catalog_reader.h"
#include "store/catalog_unreadable.h"
#include "store/quit_store.h"
#include "store/vendor_settings.h"

namespace {

CatalogReader LookupReader;

// Ends the pass if one is open (after each lookup, and the store's quit).
void CloseItemLookupReader() { CatalogClose(LookupReader); }

enum class Search { Found, NotFound, ReadFailed };

// Reads up to the key line; "El_Fin", or the end of a file without it, means the
// product is not there.
Search FindKeyLine(const std::string& key) {
  std::string line;
  while (CatalogReadLine(LookupReader, line)) {
    if (line == key) return Search::Found;
    if (line == "El_Fin") return Search::NotFound;
  }
  return LookupReader.error.empty() ? Search::NotFound : Search::ReadFailed;
}

void ShowNotFound(const std::string& key) {
  ClearScreen();
  NewLines(9);
  PrintCentred("Unable To Locate " + ShownAnswer(key) + ", Returning To List!", 12, 0);
  Delay(2);
  EraseLine();
  CloseItemLookupReader();
  ClearScreen();
}

// The record's lines at the left margin, titles too, up to its "Simpre". A record
// that runs into "El_Fin" or the end of the file shows what it has: markers are
// never shown, and nothing after "El_Fin" is looked up.
bool ShowFoundRecord() {
  ClearScreen();
  NewLines(2);
  std::string line;
  while (CatalogReadLine(LookupReader, line) && line != "Simpre" && line != "El_Fin")
    PrintLine(line, 0, 1, 10);
  if (!LookupReader.error.empty()) return false;
  NewLines(1);
  AskKey("Press Any Key To Continue Quick Listing Of Products!", 9);
  CloseItemLookupReader();
  return true;
}

void ShowReadFailure() {
  std::string error = LookupReader.error;
  CloseItemLookupReader();
  ShowCatalogUnreadable(error);
}

}  // namespace

std::string ItemKey(const std::string& answer) {
  // |3 - length| zeros; the prompt takes at most three characters.
  int zeros = std::abs(3 - static_cast<int>(answer.size()));
  return "R#" + std::string(static_cast<size_t>(zeros), '0') + answer;
}

ItemLookup LookUpItem() {
  RegisterCatalogReaderCloser(CloseItemLookupReader);
  const std::string answer =
      AskLine("Enter The Number Of The Product You Want More Information About: ", 3, 12);
  const std::string key = ItemKey(answer);
  ClearScreen();
  NewLines(9);
  PrintCentred("Looking Up Product Number : " + ShownAnswer(answer), 12);
  Delay(1);
  std::string error;
  if (!CatalogOpen(LookupReader, ProductFileName, error)) {
    ShowCatalogUnreadable(error);
    return ItemLookup::Unreadable;
  }
  switch (FindKeyLine(key)) {
    case Search::NotFound:
      ShowNotFound(key);
      return ItemLookup::NotFound;
    case Search::ReadFailed:
      ShowReadFailure();
      return ItemLookup::Unreadable;
    case Search::Found:
      break;
  }
  return ItemLookup::Found;
}

bool ShowFoundItem() {
  if (ShowFoundRecord()) return true;
  ShowReadFailure();
  return false;
}
