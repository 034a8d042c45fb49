// The product browser on both screens: the caller's bytes and the console's
// cells of each record, its pause, a wrong key, the end of the data and files
// that end early, with small product files.
#include "store/product_browser.h"

#include "door/terminal/kit_test_fixture.h"
#include "store/catalog_reader.h"
#include "store/separator_line.h"
#include "store/store_test_screens.h"

namespace {

const std::string PausePrompt = "Press < M > For Next Product Or < Q > To Quit! ";
const std::string InvalidText = "Invalid Input Press < M > Or < Q >";
const std::string EndText = "That's The End Of The Data File, Returing To Main Menu!";

// Markers in other letter case, a blank-only line, a record start with a blank
// after its number, a title with blanks to trim behind it, title-like lines that
// do not start with "<<<" (left as they are), and a record after the end of data.
const std::vector<std::string> TwoRecords = {
    "R#001",
    "<<< First Product >>>",
    "A plain description line.",
    "     ",
    "simpre",
    "EL_FIN",
    "Simpre",
    "R#002 ",
    "<<< Second Product >>>    ",
    "<< Only Two Brackets >>",
    "  <<< Indented >>>",
    "r#9 is text",
    "Simpre",
    "El_Fin",
    "R#003",
    "<<< After The End >>>",
    "Simpre",
};

std::string SentPause(const std::string& key) {
  return SentLineEnds(2) + SentLine(SeparatorLine, 12) + SentLineEnds(1) +
         SentAnswer(PausePrompt, 15, key);
}

std::string SentInvalid() {
  return SentLine(InvalidText, 12, false) + SentErase(static_cast<int>(InvalidText.size()));
}

std::string SentEndOfData() { return SentLineEnds(9) + SentCentred(EndText, 12); }

// What the caller gets for the records of TwoRecords, up to each prompt.
std::string SentFirstRecord() {
  return SentClear() + SentClear() + SentLineEnds(2) + SentCentred("<<< First Product >>>", 10) +
         SentLine("A plain description line.", 10) + SentLine("     ", 10) +
         SentLine("simpre", 10) + SentLine("EL_FIN", 10);
}

std::string SentSecondRecord() {
  return SentClear() + SentLineEnds(2) + SentCentred("<<< Second Product >>>", 10) +
         SentLine("<< Only Two Brackets >>", 10) + SentLine("  <<< Indented >>>", 10) +
         SentLine("r#9 is text", 10);
}

class ProductBrowserTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    BuildSeparatorLine();
    DoorInfo.UpperCaseInput = 1;
  }
  void StartCaller(int graphicsMode = 1) {
    StartRemoteRun(graphicsMode, 2400, &caller);
    caller.Watch(PausePrompt);
    caller.Watch(InvalidText);
    caller.Watch(EndText);
  }
  // Runs the browser to its return; what the caller received meanwhile.
  std::string Browse() {
    EXPECT_EQ(RunUntilEnd(BrowseProducts), KitReturned);
    return caller.TakeSent();
  }
  WatchedLine caller;
};

// The first record at its pause, as the console shows it.
const std::vector<ScreenRowExpected> FirstRecordScreen = {
    {3, Centred("<<< First Product >>>"), 10},
    {4, "A plain description line.", 10},
    {6, "simpre", 10},
    {7, "EL_FIN", 10},
    {10, std::string(78, '\xdc'), 12},
    {12, PausePrompt.substr(0, PausePrompt.size() - 1), 15},
};

// Each run with an ANSI caller (1) and a plain one (0).
class ProductBrowserModesTest : public ProductBrowserTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(ProductBrowserModesTest, ShowsEachRecordAndItsPauseThenTheEndOfData) {
  StartCaller(GetParam());
  WriteCatalogFile("QUINTARO.DAT", CrLfLines(TwoRecords));
  caller.Type("mM");  // a small m goes on as a capital does
  int descriptors = OpenDescriptorCount();
  double start = ClockAbsoluteSeconds();

  EXPECT_EQ(Browse(), SentFirstRecord() + SentPause("m") + SentSecondRecord() + SentPause("M") +
                          SentClear() + SentEndOfData());

  auto pauses = caller.ShotsOf(PausePrompt);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(ScreenDifferences(pauses[0]->screen, FirstRecordScreen), "");
  EXPECT_EQ(ScreenDifferences(pauses[1]->screen,
                              {
                                  {3, Centred("<<< Second Product >>>"), 10},
                                  {4, "<< Only Two Brackets >>", 10},
                                  {5, "  <<< Indented >>>", 10},
                                  {6, "r#9 is text", 10},
                                  {9, std::string(78, '\xdc'), 12},
                                  {11, PausePrompt.substr(0, PausePrompt.size() - 1), 15},
                              }),
            "");
  // The end-of-data text stays nine lines down for its 3 seconds.
  EXPECT_EQ(ScreenDifferences(Video(), {{10, Centred(EndText), 12}}), "");
  EXPECT_EQ(ClockAbsoluteSeconds() - start, 3.0);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);  // the pass was closed
}

INSTANTIATE_TEST_SUITE_P(AnsiAndPlainCallers, ProductBrowserModesTest, ::testing::Values(1, 0));

TEST_F(ProductBrowserTest, WrongKeyIsAnsweredForTwoSecondsThenThePauseComesAgainBelow) {
  StartCaller();
  WriteCatalogFile("QUINTARO.DAT", CrLfLines(TwoRecords));
  caller.Type("Xq");
  EXPECT_EQ(Browse(), SentFirstRecord() + SentPause("X") + SentInvalid() + SentPause("q"));

  auto invalid = caller.ShotsOf(InvalidText);
  ASSERT_EQ(invalid.size(), 1u);
  std::vector<ScreenRowExpected> withMessage = FirstRecordScreen;
  withMessage.back() = {12, PausePrompt + "X", -1};
  withMessage.push_back({13, InvalidText, 12});
  EXPECT_EQ(ScreenDifferences(invalid[0]->screen, withMessage), "");
  auto pauses = caller.ShotsOf(PausePrompt);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[1]->second - invalid[0]->second, 2.0);
  // Erased again; two empty lines, the rule line, an empty line and the prompt.
  std::vector<ScreenRowExpected> askedAgain = withMessage;
  askedAgain.pop_back();
  askedAgain.push_back({15, std::string(78, '\xdc'), 12});
  askedAgain.push_back({17, PausePrompt + "q", -1});
  EXPECT_EQ(ScreenDifferences(Video(), askedAgain), "");
  EXPECT_EQ(CellColour(12, static_cast<int>(PausePrompt.size()) + 1), 11);  // the echoed key
}

TEST_F(ProductBrowserTest, QuitInTheMiddleClosesThePassAndTheNextBrowseStartsAtTheFirstRecord) {
  StartCaller();
  WriteCatalogFile("QUINTARO.DAT", CrLfLines(TwoRecords));
  int descriptors = OpenDescriptorCount();
  for (const char* quit : {"q", "Q"}) {
    caller.Type(quit);
    EXPECT_EQ(Browse(), SentFirstRecord() + SentPause(quit)) << quit;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << quit;
  }
  caller.Type("mQ");
  EXPECT_EQ(Browse(), SentFirstRecord() + SentPause("m") + SentSecondRecord() + SentPause("Q"));
}

TEST_F(ProductBrowserTest, FileThatEndsEarlyEndsAtTheEndOfDataScreen) {
  StartCaller();  // the expected bytes follow the caller's graphics mode
  struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
    std::string sent;  // after the two clears
    int endRow;        // where the end-of-data text stands
  };
  const std::string record = SentLineEnds(2) + SentCentred("<<< Only >>>", 10) +
                             SentLine("text", 10);
  const Case cases[] = {
      {"no El_Fin", "R#001\r\n<<< Only >>>\r\ntext\r\nSimpre\r\n", "M",
       record + SentPause("M") + SentClear() + SentEndOfData(), 10},
      {"last record without Simpre", "R#001\r\n<<< Only >>>\r\ntext\r\n", "",
       record + SentEndOfData(), 14},
      {"last line without its line end", "R#001\r\n<<< Only >>>\r\ntext", "",
       record + SentEndOfData(), 14},
      {"empty file", "", "", SentEndOfData(), 10},
  };
  int descriptors = OpenDescriptorCount();
  for (const Case& c : cases) {
    WriteCatalogFile("QUINTARO.DAT", c.bytes);
    caller.Type(c.keys);
    double start = ClockAbsoluteSeconds();
    EXPECT_EQ(Browse(), SentClear() + SentClear() + c.sent) << c.what;
    EXPECT_EQ(ClockAbsoluteSeconds() - start, 3.0) << c.what;
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    auto end = FindOnScreen(EndText);
    EXPECT_EQ(end.first, c.endRow) << c.what;
    EXPECT_EQ(end.second, static_cast<int>(CentringBlanks(EndText).size()) + 1) << c.what;
    EXPECT_EQ(CellColour(end.first, end.second), 12) << c.what;
  }
}

TEST_F(ProductBrowserTest, ProductFileThatCannotBeOpenedIsReportedAndTheBrowserReturns) {
  StartCaller();
  CatalogReader probe;
  std::string error;
  ASSERT_FALSE(CatalogOpen(probe, "QUINTARO.DAT", error));
  EXPECT_EQ(Browse(), SentClear() + SentClear() + SentLineEnds(9) + SentCentred(error, 12));
  EXPECT_EQ(ScreenDifferences(Video(), {{10, Centred(error), 12}}), "");
}

}  // namespace
