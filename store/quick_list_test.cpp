// The quick list on both screens: the caller's bytes and the console's cells of
// each page, its pause, a wrong key, the end of the data and lists that end
// early, with a small quick-list file.
#include "store/quick_list.h"

#include "door/terminal/kit_test_fixture.h"
#include "store/catalog_reader.h"
#include "store/quick_list_test_screens.h"

namespace {

class QuickListTest : public QuickListScreensTest {};

// Each run with an ANSI caller (1) and a plain one (0).
class QuickListModesTest : public QuickListScreensTest,
                           public ::testing::WithParamInterface<int> {};

TEST_P(QuickListModesTest, ListsPageByPageThenTheEndOfData) {
  StartCaller(GetParam());
  WriteCatalogFile("QUILIST.DAT", CrLfLines(ThreeItems));
  caller.Type("mM");  // a small m goes on as a capital does
  int descriptors = OpenDescriptorCount();
  double start = ClockAbsoluteSeconds();

  HighlightState highlight;
  std::vector<int> alphaColours;
  std::string firstPage = SentFirstPage(highlight, &alphaColours);
  std::string secondPage = SentSecondPage(highlight);
  EXPECT_EQ(List(), firstPage + SentPageEnd("m") + secondPage + SentPageEnd("M") + SentClear() +
                        SentListTitle() + SentEndOfData());

  auto pauses = caller.ShotsOf(PagePrompt);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(ScreenDifferences(pauses[0]->screen, FirstPageScreen()), "");
  // The description in its highlighting colours, the same on the console.
  const std::string alpha = "    Description    <<< Alpha Item >>>";
  for (size_t at = 0; at < alpha.size(); ++at) {
    if (alpha[at] == ' ') continue;
    EXPECT_EQ(ColourOf(pauses[0]->screen, 5, static_cast<int>(at) + 1), alphaColours[at])
        << "column " << at + 1;
  }
  EXPECT_EQ(ScreenDifferences(pauses[1]->screen,
                              {
                                  {2, Centred(ListTitle), 12},
                                  {4, "Item Number 123", 15},
                                  {5, "    Description    <<< Gamma $5 >>>", -1},
                                  {7, PagePrompt.substr(0, PagePrompt.size() - 1), 15},
                              }),
            "");
  // The end of the data nine lines below the title, for its 3 seconds.
  EXPECT_EQ(ScreenDifferences(Video(), {{2, Centred(ListTitle), 12}, {13, Centred(EndText), 12}}),
            "");
  EXPECT_EQ(ClockAbsoluteSeconds() - start, 3.0);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);  // the pass was closed
}

INSTANTIATE_TEST_SUITE_P(AnsiAndPlainCallers, QuickListModesTest, ::testing::Values(1, 0));

TEST_F(QuickListTest, WrongKeyIsAnsweredForTwoSecondsThenThePageEndAsksAgain) {
  StartCaller();
  WriteCatalogFile("QUILIST.DAT", CrLfLines(ThreeItems));
  caller.Type("Xq");
  HighlightState highlight;
  EXPECT_EQ(List(), SentFirstPage(highlight) + SentPageEnd("X") +
                        SentLine(InvalidText, 12, false) +
                        SentErase(static_cast<int>(InvalidText.size())) + SentPageEnd("q"));

  auto invalid = caller.ShotsOf(InvalidText);
  ASSERT_EQ(invalid.size(), 1u);
  std::vector<ScreenRowExpected> withMessage = FirstPageScreen();
  withMessage.back() = {9, PagePrompt + "X", -1};
  withMessage.push_back({10, InvalidText, 12});
  EXPECT_EQ(ScreenDifferences(invalid[0]->screen, withMessage), "");
  auto pauses = caller.ShotsOf(PagePrompt);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[1]->second - invalid[0]->second, 2.0);
  // Erased again; an empty line and the prompt below.
  withMessage.pop_back();
  withMessage.push_back({11, PagePrompt + "q", -1});
  EXPECT_EQ(ScreenDifferences(Video(), withMessage), "");
}

TEST_F(QuickListTest, QuitClosesTheListAndTheNextListStartsAtTheTop) {
  StartCaller();
  WriteCatalogFile("QUILIST.DAT", CrLfLines(ThreeItems));
  int descriptors = OpenDescriptorCount();
  HighlightState highlight;
  for (const char* keys : {"q", "mQ"}) {
    caller.Type(keys);
    std::string sent = List();
    std::string firstPage = SentFirstPage(highlight);
    EXPECT_EQ(sent.substr(0, firstPage.size()), firstPage) << keys;
    EXPECT_EQ(sent.substr(sent.size() - SentPageEnd("q").size()),
              SentPageEnd(std::string(1, keys[std::string(keys).size() - 1])))
        << keys;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << keys;
  }
}

TEST_F(QuickListTest, ListThatEndsEarlyEndsAtTheEndOfDataScreen) {
  StartCaller();  // the expected bytes follow the caller's graphics mode
  struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
    bool pageEnd;  // the page pause comes before the end
    int endRow;
  };
  const Case cases[] = {
      {"no El_Fin after the last page pause", "1\r\n<<< A >>>\r\nPut_Pause\r\n", "M", true, 13},
      {"no page pause and no El_Fin", "1\r\n<<< A >>>\r\n", "", false, 15},
      {"last line without its line end", "1\r\n<<< A >>>", "", false, 15},
      {"empty file", "", "", false, 13},
  };
  int descriptors = OpenDescriptorCount();
  HighlightState highlight;
  for (const Case& c : cases) {
    WriteCatalogFile("QUILIST.DAT", c.bytes);
    caller.Type(c.keys);
    double start = ClockAbsoluteSeconds();
    std::string expected = SentClear() + SentListTitle();
    if (c.bytes.size() > 0)
      expected += SentLine("Item Number 1", 15) +
                  SentHighlighted("    Description    <<< A >>>", 12, highlight);
    if (c.pageEnd) expected += SentPageEnd("M") + SentClear() + SentListTitle();
    EXPECT_EQ(List(), expected + SentEndOfData()) << c.what;
    EXPECT_EQ(ClockAbsoluteSeconds() - start, 3.0) << c.what;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    EXPECT_EQ(FindOnScreen(EndText).first, c.endRow) << c.what;
  }
}

TEST_F(QuickListTest, ListThatCannotBeOpenedIsReportedAndTheListReturns) {
  StartCaller();
  CatalogReader probe;
  std::string error;
  ASSERT_FALSE(CatalogOpen(probe, "QUILIST.DAT", error));
  EXPECT_EQ(List(), SentClear() + SentListTitle() + SentClear() + SentLineEnds(9) +
                        SentCentred(error, 12));
  EXPECT_EQ(ScreenDifferences(Video(), {{10, Centred(error), 12}}), "");
}

}  // namespace
