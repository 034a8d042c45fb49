// The keyword search: its screen with the suggested words, the scan through one
// pass over the product file, and the entry screen with its tag prompt. The pass
// stays open while the caller asks for more, so the quit registers its closer.
#include "store/keyword_search.h"

#include <string>
#include <vector>

#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/highlight.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/catalog_reader.h"
#include "store/catalog_unreadable.h"
#include "store/keyword_match.h"
#include "store/quit_store.h"
#include "store/separator_line.h"
#include "store/tag_entry.h"
#include "store/vendor_settings.h"

namespace {

CatalogReader SearchReader;

void CloseSearchReader() { CatalogClose(SearchReader); }

const char* const SuggestedWords[] = {
    "Information        Membership         Modem         Floppy Drive",
    "Hard Drive         CD Rom             Tape            Controller",
    "Video              Keyboard           Computer            Copier",
    "Toners             Service            Programs          Software",
};

// The search screen; false when the caller quits with "Q" or a blank.
bool AskSearchWord(std::string& searchWord) {
  ClearScreen();
  NewLines(2);
  PrintCentred("You May Search The Product Data Base For Key Words Pertaining To", 10);
  PrintCentred("The Product You Wish Information About.  Not Case Sensitive.", 10);
  NewLines(1);
  PrintHighlighted("The Following Are Valid Words You May Use For Your Search!", 10, 1);
  NewLines(1);
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(1);
  for (const char* words : SuggestedWords) PrintCentred(words, 10);
  NewLines(1);
  PrintLine(SeparatorLine, 0, 1, 15);
  NewLines(2);
  PrintHighlighted("Type In The Product You Wish To Search For Or < Q > To Quit ", 10, 1);
  NewLines(1);
  searchWord = AskLine("Please Enter Selection: ", 12, 15);
  return searchWord != "Q" && searchWord != " ";
}

void ShowNotFound(const std::string& searchWord) {
  ClearScreen();
  NewLines(9);
  PrintCentred("Sorry, Can't Find " + ShownAnswer(searchWord) + "!", 12, 0);
  Delay(2);
  EraseLine();
  ClearScreen();
}

enum class EntryAnswer { More, Quit, Tag };

EntryAnswer ShowEntry(const std::string& searchWord, const std::string& matchLine,
                      const std::vector<std::string>& entryLines) {
  ClearScreen();
  NewLines(2);
  PrintCentred("Showing Products Related To The KeyWord: " + ShownAnswer(searchWord), 12);
  NewLines(1);
  PrintLine(matchLine, 0, 1, 10);
  for (const std::string& line : entryLines) PrintLine(line, 0, 1, 10);
  NewLines(1);
  const std::string answer =
      AskLine("Press < T > To Tag For Printer < M > For More Or < Q > To Quit! ", 1, 12);
  if (answer == "M") return EntryAnswer::More;
  if (answer == "Q" || answer == " ") return EntryAnswer::Quit;
  return EntryAnswer::Tag;
}

enum class SearchEnd { AskAgain, MainMenu };

// One search, from the first line of the product file to the caller's quit or
// the end of the file.
SearchEnd RunSearch(const std::string& searchWord) {
  ClearScreen();
  NewLines(9);
  PrintCentred("Please Stand By, Looking For " + ShownAnswer(searchWord), 9);
  std::string error;
  if (!CatalogOpen(SearchReader, ProductFileName, error)) {
    ShowCatalogUnreadable(error);
    return SearchEnd::MainMenu;
  }
  std::string matchLine;
  std::vector<std::string> entryLines;
  for (;;) {
    if (!FindNextMatch(SearchReader, searchWord, matchLine)) {
      error = SearchReader.error;
      CatalogClose(SearchReader);
      if (!error.empty()) {  // a read error is not "no match"
        ShowCatalogUnreadable(error);
        return SearchEnd::MainMenu;
      }
      ShowNotFound(searchWord);
      return SearchEnd::AskAgain;
    }
    // A match on the very last line has no entry to show.
    if (CatalogAtEnd(SearchReader)) break;
    ReadEntryLines(SearchReader, entryLines);
    EntryAnswer answer = ShowEntry(searchWord, matchLine, entryLines);
    if (answer == EntryAnswer::Quit) break;
    if (answer == EntryAnswer::Tag && !TagEntry(matchLine, entryLines)) break;
  }
  CatalogClose(SearchReader);
  return SearchEnd::MainMenu;
}

}  // namespace

void KeywordSearch() {
  RegisterCatalogReaderCloser(CloseSearchReader);
  std::string searchWord;
  while (AskSearchWord(searchWord))
    if (RunSearch(searchWord) == SearchEnd::MainMenu) return;
}
