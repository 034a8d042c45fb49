// The item lookup from the quick list's page pause: the key built from the
// answer, the found record and the not-found screen on both screens, the list
// starting again at its first page, and product files that end early.
#include "store/item_lookup.h"

#include "door/terminal/kit_test_fixture.h"
#include "store/catalog_reader.h"
#include "store/quick_list_test_screens.h"

namespace {

const std::string NumberPrompt = "Enter The Number Of The Product You Want More Information About: ";
const std::string ContinuePrompt = "Press Any Key To Continue Quick Listing Of Products!";

// Keys of every width, a record start with a blank after its number, a title
// with blanks around it, and a record after the end of data.
const std::vector<std::string> Products = {
    "R#005",  "<<< Five >>>",  "Line of five.", "Simpre",
    "R#007 ", "<<< Seven >>>", "Simpre",
    "R#042",  "<<< Forty Two >>>", "Simpre",
    "R#123",  "   <<< One Two Three >>>   ", "simpre", "Simpre",
    "R#000",  "<<< Zero >>>", "Simpre",
    "El_Fin",
    "R#0AB",  "<<< After The End >>>", "Simpre",
};

class ItemLookupTest : public QuickListScreensTest {
 protected:
  void StartLookups() {
    StartCaller();
    caller.Watch(ContinuePrompt);
    caller.Watch("Returning To List!");
    WriteCatalogFile("QUILIST.DAT", CrLfLines(ThreeItems));
    WriteCatalogFile("QUINTARO.DAT", CrLfLines(Products));
  }
  HighlightState highlight;
};

std::string SentLookingUp(const std::string& echoed, const std::string& answer) {
  return SentAnswer(NumberPrompt, 12, echoed) + SentClear() + SentLineEnds(9) +
         SentCentred("Looking Up Product Number : " + answer, 12);
}

std::string SentFound(const std::vector<std::string>& lines, const std::string& key) {
  std::string bytes = SentClear() + SentLineEnds(2);
  for (const std::string& line : lines) bytes += SentLine(line, 10);
  return bytes + SentLineEnds(1) + SentAnswer(ContinuePrompt, 9, key);
}

std::string NotFoundText(const std::string& key) {
  return "Unable To Locate " + key + ", Returning To List!";
}

std::string SentNotFound(const std::string& key) {
  std::string text = NotFoundText(key);
  return SentClear() + SentLineEnds(9) + SentCentred(text, 12, false) +
         SentErase(static_cast<int>(Centred(text).size())) + SentClear();
}

TEST(ItemKeyTest, PadsTheAnswerOnTheLeftWithZerosToThreeCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"5", "R#005"}, {"42", "R#042"}, {"123", "R#123"}, {"", "R#000"}, {"AB", "R#0AB"},
  };
  for (const auto& [answer, key] : cases) EXPECT_EQ(ItemKey(answer), key) << answer;
}

TEST_F(ItemLookupTest, EachAnswerLooksForItsKeyAndTheListStartsAgainAtTheTop) {
  StartLookups();
  struct Case {
    std::string typed, echoed, answer, key;
    std::vector<std::string> record;  // empty: not found
  };
  const Case cases[] = {
      {"5\r", "5", "5", "R#005", {"<<< Five >>>", "Line of five."}},
      {"42\r", "42", "42", "R#042", {"<<< Forty Two >>>"}},
      // The title at the left margin as stored; other letter case is text.
      {"123\r", "123", "123", "R#123", {"   <<< One Two Three >>>   ", "simpre"}},
      {"\r", "", "", "R#000", {"<<< Zero >>>"}},
      {"ab\r", "ab", "AB", "R#0AB", {}},  // only after the end of data
      {"7\r", "7", "7", "R#007", {}},     // its start line has a blank behind
      {"1234\r", "123", "123", "R#123", {"   <<< One Two Three >>>   ", "simpre"}},
      // A bell is kept in the answer (the key R#0 BEL 5 is never found) but
      // neither echoed nor quoted back.
      {"\x07" "5\r", "5", "5", "R#05", {}},
  };
  int descriptors = OpenDescriptorCount();
  for (const Case& c : cases) {
    bool found = !c.record.empty();
    caller.Type("i" + c.typed + (found ? "x" : "") + "q");
    double start = ClockAbsoluteSeconds();
    std::string expected = SentFirstPage(highlight) + SentPageEnd("i");
    expected += SentLookingUp(c.echoed, c.answer);
    expected += found ? SentFound(c.record, "x") : SentNotFound(c.key);
    expected += SentFirstPage(highlight) + SentPageEnd("q");
    EXPECT_EQ(List(), expected) << c.key;
    EXPECT_EQ(ClockAbsoluteSeconds() - start, found ? 1.0 : 3.0) << c.key;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.key;
  }
}

TEST_F(ItemLookupTest, FoundRecordIsShownOnTheConsoleAtTheLeftMarginInLightGreen) {
  StartLookups();
  caller.Type("i123\rxq");
  int descriptors = OpenDescriptorCount();
  List();
  auto shots = caller.ShotsOf(ContinuePrompt);
  ASSERT_EQ(shots.size(), 1u);
  // Only the lookup's pass is open while the record is shown: the list's was closed.
  EXPECT_EQ(shots[0]->descriptors, descriptors + 1);
  EXPECT_EQ(ScreenDifferences(shots[0]->screen, {
                                                    {3, "   <<< One Two Three >>>", 10},
                                                    {4, "simpre", 10},
                                                    {6, ContinuePrompt, 9},
                                                }),
            "");
}

TEST_F(ItemLookupTest, LookingUpAndNotFoundAreShownNineLinesDownInLightRed) {
  StartLookups();
  caller.Watch("Looking Up Product Number : AB");
  caller.Type("iAB\rq");
  List();
  auto looking = caller.ShotsOf("Looking Up Product Number : AB");
  auto notFound = caller.ShotsOf("Returning To List!");
  ASSERT_EQ(looking.size(), 1u);
  ASSERT_EQ(notFound.size(), 1u);
  EXPECT_EQ(ScreenDifferences(looking[0]->screen,
                              {{10, Centred("Looking Up Product Number : AB"), 12}}),
            "");
  EXPECT_EQ(ScreenDifferences(notFound[0]->screen, {{10, Centred(NotFoundText("R#0AB")), 12}}),
            "");
  EXPECT_EQ(notFound[0]->second - looking[0]->second, 1.0);
  // The list's pass stays open beside the lookup's until the list starts over.
  EXPECT_EQ(notFound[0]->descriptors, looking[0]->descriptors + 1);
  // Two seconds later the list is on its first page again.
  auto pages = caller.ShotsOf(PagePrompt);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1]->second - notFound[0]->second, 2.0);
  EXPECT_EQ(ScreenDifferences(pages[1]->screen, FirstPageScreen()), "");
}

TEST_F(ItemLookupTest, AfterALookupFromTheSecondPageTheListShowsItsFirstPage) {
  StartLookups();
  caller.Type("MI42\rxq");
  std::string expected = SentFirstPage(highlight) + SentPageEnd("M");
  expected += SentSecondPage(highlight) + SentPageEnd("I") + SentLookingUp("42", "42");
  expected += SentFound({"<<< Forty Two >>>"}, "x") + SentFirstPage(highlight) + SentPageEnd("q");
  EXPECT_EQ(List(), expected);
  auto rows = FirstPageScreen();
  rows.back() = {9, PagePrompt + "q", -1};
  EXPECT_EQ(ScreenDifferences(Video(), rows), "");
}

TEST_F(ItemLookupTest, ProductFileThatEndsEarlyIsReadToItsEndAndNoFurther) {
  StartLookups();
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> record;  // empty: not found
  };
  const Case cases[] = {
      {"record without Simpre", "R#005\r\n<<< Five >>>\r\nLine\r\n", {"<<< Five >>>", "Line"}},
      {"last line without its line end", "R#005\r\n<<< Five >>>\r\nLine", {"<<< Five >>>", "Line"}},
      {"key line is the last", "R#005\r\n", {}},
      {"record runs into El_Fin", "R#005\r\n<<< Five >>>\r\nEl_Fin\r\nR#006\r\nSimpre\r\n",
       {"<<< Five >>>"}},
      {"key absent, no El_Fin", "R#001\r\n<<< One >>>\r\nSimpre\r\n", {}},
      {"empty file", "", {}},
  };
  int descriptors = OpenDescriptorCount();
  for (const Case& c : cases) {
    WriteCatalogFile("QUINTARO.DAT", c.bytes);
    bool keyLineLast = std::string(c.what) == "key line is the last";
    bool found = !c.record.empty() || keyLineLast;
    caller.Type(std::string("i5\r") + (found ? "x" : "") + "q");
    std::string expected = SentFirstPage(highlight) + SentPageEnd("i") + SentLookingUp("5", "5");
    expected += found ? SentFound(c.record, "x") : SentNotFound("R#005");
    expected += SentFirstPage(highlight) + SentPageEnd("q");
    EXPECT_EQ(List(), expected) << c.what;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
  }
}

TEST_F(ItemLookupTest, ProductFileThatCannotBeOpenedEndsTheListForTheMainMenu) {
  StartLookups();
  std::filesystem::remove("QUINTARO.DAT");
  CatalogReader probe;
  std::string error;
  ASSERT_FALSE(CatalogOpen(probe, "QUINTARO.DAT", error));
  int descriptors = OpenDescriptorCount();
  caller.Type("i5\r");
  EXPECT_EQ(List(), SentFirstPage(highlight) + SentPageEnd("i") + SentLookingUp("5", "5") +
                        SentClear() + SentLineEnds(9) + SentCentred(error, 12));
  EXPECT_EQ(OpenDescriptorCount(), descriptors);  // the list's pass was closed too
  EXPECT_EQ(ScreenDifferences(Video(), {{10, Centred(error), 12}}), "");
}

}  // namespace
