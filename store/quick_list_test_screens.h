// Shared by the quick-list and lookup tests: a small quick-list file, the texts
// of the list's screens and the bytes a caller receives for them.
#pragma once

#include <string>
#include <vector>

#include "door/terminal/kit_test_fixture.h"
#include "store/quick_list.h"
#include "store/store_test_screens.h"

inline const std::string ListTitle = "<<< Quintaro Products By Item Number And Description >>>";
inline const std::string PagePrompt =
    "Preee < M > For More Product(s), < I > For Information, < Q > To Quit! ";
inline const std::string InvalidText = "Invalid Input Press < M >, < I >, Or < Q >";
inline const std::string EndText = "That's The End Of The Data File, Returing To Main Menu!";

// Two pages; an item line that looks like neither, a description with
// punctuation, and an item after the end of data.
inline const std::vector<std::string> ThreeItems = {
    "1",   "<<< Alpha Item >>>", "42",        "Plain Description",    "Put_Pause",
    "123", "<<< Gamma $5 >>>",   "Put_Pause", "El_Fin", "5", "<<< Never Listed >>>",
};

inline std::string SentListTitle() {
  return SentLineEnds(1) + SentCentred(ListTitle, 12) + SentLineEnds(1);
}

inline std::string SentPageEnd(const std::string& key) {
  return SentLineEnds(1) + SentAnswer(PagePrompt, 15, key);
}

inline std::string SentEndOfData() { return SentLineEnds(9) + SentCentred(EndText, 12); }

// The first page of ThreeItems from a cleared screen, up to its page pause.
inline std::string SentFirstPage(HighlightState& highlight, std::vector<int>* colours = nullptr) {
  return SentClear() + SentListTitle() + SentLine("Item Number 1", 15) +
         SentHighlighted("    Description    <<< Alpha Item >>>", 12, highlight, colours) +
         SentLine("Item Number 42", 15) + SentLine("Item Number Plain Description", 15);
}

// Its second page after "M", up to its page pause.
inline std::string SentSecondPage(HighlightState& highlight) {
  return SentClear() + SentListTitle() + SentLine("Item Number 123", 15) +
         SentHighlighted("    Description    <<< Gamma $5 >>>", 12, highlight);
}

inline std::vector<ScreenRowExpected> FirstPageScreen() {
  return {
      {2, Centred(ListTitle), 12},
      {4, "Item Number 1", 15},
      {5, "    Description    <<< Alpha Item >>>", -1},
      {6, "Item Number 42", 15},
      {7, "Item Number Plain Description", 15},
      {9, PagePrompt.substr(0, PagePrompt.size() - 1), 15},
  };
}

class QuickListScreensTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    DoorInfo.UpperCaseInput = 1;
  }
  void StartCaller(int graphicsMode = 1) {
    StartRemoteRun(graphicsMode, 2400, &caller);
    caller.Watch(PagePrompt);
    caller.Watch(InvalidText);
    caller.Watch(EndText);
  }
  // Runs the list to its return; what the caller received meanwhile.
  std::string List() {
    EXPECT_EQ(RunUntilEnd(QuickList), KitReturned);
    return caller.TakeSent();
  }
  WatchedLine caller;
};
