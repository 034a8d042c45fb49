// The printer menu: its screen, printing the node's tag file as one job (twice
// prints twice, the file unchanged), erasing it, the not-found texts with the
// bell, and a printer that is missing or fails, after which the menu comes back;
// the download a transfer program setting adds for a remote caller, with a fake
// program in its place.
#include "store/print_menu.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "door/dos/clock.h"
#include "door/dos/control_bytes.h"
#include "door/dos/keyboard.h"
#include "door/dos/printer.h"
#include "door/dos/test_processes.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/separator_line.h"
#include "store/store_test_bytes.h"

namespace {

using namespace store_bytes;

const std::string PrintNotFound =
    "The File To Print Was Not Found!  Did You Tag Some Information? ";
const std::string EraseNotFound =
    "The File To Erease Was Not Found!  Did You Tag Some Information? ";

class PrintMenuTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    DoorInfo.UpperCaseInput = 1;
    DoorInfo.NodeNumber = 1;
    BuildSeparatorLine();
    StartRemoteRun(1);
    SetPrinterSetting("printer.out");
  }
  void TearDown() override {
    SetPrinterSetting("");
    if (ProgramEnds() == 0) {  // every key the caller typed was an answer
      int left = 0;
      RemoteCharCount(left);
      EXPECT_EQ(left, 0);
    }
    KitTest::TearDown();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The caller's bytes cut at each clear screen: [0] is what came before the first.
  std::vector<std::string> RunScreens(const std::string& keys,
                                      const DownloadSetting& download = {}) {
    line.Type(keys);
    EXPECT_EQ(RunUntilEnd([&] { PrintMenu(download); }), KitReturned);
    return CutScreens(CallerReceived());
  }
  static std::vector<std::string> CutScreens(const std::string& sent) {
    std::vector<std::string> screens;
    size_t at = 0;
    for (;;) {
      size_t next = sent.find(Cls(), at);
      screens.push_back(sent.substr(at, next == std::string::npos ? next : next - at));
      if (next == std::string::npos) return screens;
      at = next + Cls().size();
    }
  }
  static void ExpectMenuHead(const std::string& screen, const std::string& what) {
    std::string head = Nl(2) + Line(SeparatorLine, 15) + Nl() +
                       Centred("Quintaro Printer Selection Menu", 12) + Nl(2);
    EXPECT_EQ(screen.substr(0, head.size()), head) << what;
  }
  static void ExpectMenu(const std::string& screen, const std::string& what) {
    ExpectMenuHead(screen, what);
    EXPECT_NE(screen.find(PrinterMenuTexts[3]), std::string::npos) << what;
    EXPECT_EQ(screen.substr(screen.size() - 6), Nl(3)) << what;
  }
};

TEST_F(PrintMenuTest, MenuShowsItsThreeItemsUnderItsTitle) {
  auto screens = RunScreens("3");
  ASSERT_EQ(screens.size(), 2u);
  ExpectMenu(screens[1], "menu");
  EXPECT_EQ(ScreenRowTrimmed(3), SeparatorLine);
  EXPECT_EQ(CellColour(3, 1), 15);
  auto title = FindOnScreen("Quintaro Printer Selection Menu");
  EXPECT_EQ(title, std::make_pair(5, 24));
  EXPECT_EQ(CellColour(5, 24), 12);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(FindOnScreen(PrinterMenuTexts[slot]), std::make_pair(7 + slot, 8)) << slot;
  }
  EXPECT_EQ(CellColour(9, 8), 9);
}

// After the sysop's chat at the printer menu its whole screen comes back.
TEST_F(PrintMenuTest, AfterAChatTheMenuScreenComesBack) {
  KeyboardPushExtended(ScanF10);
  KeyboardPush("\x1b");
  auto screens = RunScreens("3");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(screens[1].find("Sysop ended chat at"), std::string::npos);
  ExpectMenu(screens[2], "menu after the chat");
  EXPECT_EQ(ScreenRowTrimmed(3), SeparatorLine);
  EXPECT_EQ(FindOnScreen("Quintaro Printer Selection Menu").first, 5);
}

TEST_F(PrintMenuTest, PrintingTwicePrintsTheLinesTwiceAndKeepsTheFile) {
  const std::string tags = "A\r\n \r\nB\nlast without end";
  Write("Quintar1.TXT", tags);
  auto screens = RunScreens("113");
  ASSERT_EQ(screens.size(), 6u);
  const std::string preparing =
      Nl(9) + Centred("Preparing To Print Quintar1.Txt Now!", 10);
  EXPECT_EQ(screens[2], preparing);
  EXPECT_EQ(screens[4], preparing);
  ExpectMenu(screens[3], "menu after the first print");
  ExpectMenu(screens[5], "menu after the second print");
  const std::string printed = "A\r\n \r\nB\r\nlast without end\r\n";
  EXPECT_EQ(Read("printer.out"), printed + printed);
  EXPECT_EQ(Read("Quintar1.TXT"), tags);
}

TEST_F(PrintMenuTest, SpoolerGetsTheWholeFileAsOneJob) {
  Write("Quintar1.TXT", "one\r\ntwo\r\nthree\r\n");
  SetPrinterSetting("|cat >> spooled.out; echo job >> jobs.out");
  RunScreens("13");
  EXPECT_EQ(Read("spooled.out"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(Read("jobs.out"), "job\n");
}

// A printer command that fails and says so with escape sequences on its
// standard error: they would retitle or clear a terminal that shows them.
const char HostilePrinter[] =
    "|printf 'lp: \\033]0;PWNED\\007\\033[2J\\033[31mgone\\n' >&2; exit 1";
const char HostileReason[] =
    "printer command \"printf 'lp: \\033]0;PWNED\\007\\033[2J\\033[31mgone\\n' >&2; "
    "exit 1\" failed with exit status 1: lp: ^[]0;PWNED^G^[[2J^[[31mgone";

TEST_F(PrintMenuTest, PrinterFailureShowsTheCallerThePrinterTextsAndLogsTheReason) {
  const struct {
    const char* printer;
    const char* reason;
  } printers[] = {
      {"no-such-folder/lpt1", "cannot open no-such-folder/lpt1: No such file or directory"},
      {"|exit 3", "printer command \"exit 3\" failed with exit status 3"},
      {"|no-such-spooler-command-here",
       "printer command \"no-such-spooler-command-here\" failed with exit status 127: "},
      {"|cat > /dev/null; exit 1", "printer command \"cat > /dev/null; exit 1\" failed with exit status 1"},
      {HostilePrinter, HostileReason},
  };
  Write("Quintar1.TXT", "tagged\r\n");
  for (const auto& [printer, reason] : printers) {
    SetPrinterSetting(printer);
    auto screens = RunScreens("1x3");
    ASSERT_EQ(screens.size(), 5u) << printer;
    // The caller's screen holds the printer texts and nothing of the reason.
    EXPECT_EQ(screens[3], Nl(9) + Line("Printer Not Found As LPT1 Or Not Ready!", 12) + Nl() +
                              Prompt("Please Correct The Problem And Press Any Key To Continue",
                                     10, "x"))
        << printer;
    ExpectMenu(screens[4], printer);
  }
  EXPECT_EQ(Read("Quintar1.TXT"), "tagged\r\n");
  // One line in the door log for each, naming the printer's own trouble (what
  // the shell says of a missing command is the shell's).
  const std::vector<std::string> logged = LoggedTexts();
  ASSERT_EQ(logged.size(), std::size(printers));
  for (std::size_t i = 0; i < logged.size(); ++i) {
    const std::string expected = std::string("Printer failure: ") + printers[i].reason;
    EXPECT_EQ(logged[i].substr(0, expected.size()), expected);
  }
  EXPECT_EQ(logged.back(), std::string("Printer failure: ") + HostileReason);
}

// The sysop reads the reason on the console, from the row the caller sees
// blank, with the command's control bytes shown as text; no cell holds one.
TEST_F(PrintMenuTest, PrinterFailureScreenOnTheConsole) {
  Write("Quintar1.TXT", "tagged\r\n");
  SetPrinterSetting(HostilePrinter);
  line.Type("1");
  // Nobody answers: the keyboard time-out ends the run with the screen as it was.
  EXPECT_NE(RunUntilEnd([] { PrintMenu({}); }), KitReturned);
  EXPECT_EQ(ScreenRowTrimmed(10), "Printer Not Found As LPT1 Or Not Ready!");
  EXPECT_EQ(CellColour(10, 1), 12);
  const std::string reason = HostileReason;
  EXPECT_EQ(ScreenRow(11) + ScreenRowTrimmed(12), reason);
  EXPECT_EQ(CellColour(11, 1), 12);
  EXPECT_EQ(ScreenRowTrimmed(13).rfind(
                "Please Correct The Problem And Press Any Key To ContinueSorry, but", 0),
            0u);
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      EXPECT_FALSE(IsControlByte(Video().cells[row - 1][column - 1].ch)) << row << "," << column;
  const std::string caller = CallerReceived();
  EXPECT_EQ(caller.find("printer command"), std::string::npos) << caller;
  EXPECT_EQ(caller.find("PWNED"), std::string::npos) << caller;
}

TEST_F(PrintMenuTest, EraseThenPrintFindsNoFileAndRings) {
  Write("Quintar1.TXT", "tagged\r\n");
  auto screens = RunScreens("213");
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(screens[2], Nl(9) + Centred("Erasing Quintar1.Txt!", 10));
  EXPECT_EQ(screens[4], Nl(9) + Centred(PrintNotFound, 12) + "\a");
  ExpectMenu(screens[5], "menu after not found");
  EXPECT_FALSE(std::filesystem::exists("Quintar1.TXT"));
  EXPECT_FALSE(std::filesystem::exists("printer.out"));
}

// Another node reading the tag file holds its lock: it stays, and the door log
// says why.
TEST_F(PrintMenuTest, ATagFileThatCannotBeErasedStaysAndIsLogged) {
  Write("Quintar1.TXT", "tagged\r\n");
  LockHolder otherNode("Quintar1.TXT", F_RDLCK);
  ASSERT_TRUE(otherNode.Locked());
  auto screens = RunScreens("23");
  otherNode.Release();
  ASSERT_EQ(screens.size(), 5u);
  const std::string reason = "Quintar1.TXT is locked by another node";
  EXPECT_EQ(screens[3], Nl(9) + Centred(reason, 12));
  EXPECT_EQ(Read("Quintar1.TXT"), "tagged\r\n");
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Tag file not erased: " + reason});
}

TEST_F(PrintMenuTest, EraseWithNoFileRings) {
  auto screens = RunScreens("23");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[2], Nl(9) + Centred(EraseNotFound, 12) + "\a");
}

TEST_F(PrintMenuTest, OtherNodesPrintAndEraseTheirOwnFile) {
  DoorInfo.NodeNumber = 3;
  Write("QUINTAR3.TXT", "node three\r\n");  // in any letter case, as tagging finds it
  Write("Quintar1.TXT", "node one\r\n");
  auto screens = RunScreens("123");
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(screens[2], Nl(9) + Centred("Preparing To Print Quintar3.Txt Now!", 10));
  EXPECT_EQ(screens[4], Nl(9) + Centred("Erasing Quintar3.Txt!", 10));
  EXPECT_EQ(Read("printer.out"), "node three\r\n");
  EXPECT_FALSE(std::filesystem::exists("QUINTAR3.TXT"));
  EXPECT_EQ(Read("Quintar1.TXT"), "node one\r\n");
}

// The download. The fake transfer programs note where they were handed the
// copy (path.out), so a test sees that it was private, named as the node's tag
// file, and gone afterwards.
const std::string NoteCopy =
    "printf %s \"$0\" > path.out; stat -c %a \"$(dirname \"$0\")\" > mode.out; ";

DownloadSetting Program(std::vector<std::string> words) {
  DownloadSetting download;
  download.command = std::move(words);
  return download;
}

DownloadSetting Fake(const std::string& script) { return Program({"sh", "-c", NoteCopy + script}); }

const std::string DownloadNotFound =
    "The File To Download Was Not Found!  Did You Tag Some Information? ";

class DownloadTest : public PrintMenuTest {
 protected:
  void SetUp() override {
    PrintMenuTest::SetUp();
    // A running clock, as the program runs beside the door in real time; fast,
    // so the screens' pauses and the keyboard time-out are short.
    ClockSet("12:00:00*1000");
  }
  // 4 chosen. The transfer takes what the caller types while it runs, so no
  // key waits for the menu after it: the keyboard time-out ends the run there.
  // The screens as RunScreens cuts them; the last is the menu with the
  // time-out's notice.
  std::vector<std::string> RunDownload(const DownloadSetting& download) {
    line.Type("4");
    EXPECT_NE(RunUntilEnd([&] { PrintMenu(download); }), KitReturned);
    std::vector<std::string> screens = CutScreens(CallerReceived());
    if (!screens.empty()) {
      ExpectMenuHead(screens.back(), "the menu after the transfer");
      EXPECT_NE(screens.back().find(PrinterMenuTexts[4]), std::string::npos);
    }
    return screens;
  }
  // The console's text area, without the status rows that name the line.
  static std::string MenuRows() {
    std::string rows;
    for (int row = 1; row <= 23; ++row) rows += ScreenRow(row);
    return rows;
  }
  // The copy the fake was handed: named as the node's tag file, in a folder only
  // the door may enter, and both gone once the menu is back.
  void ExpectCopyGone(const std::string& fileName) {
    const std::filesystem::path copy = Read("path.out");
    EXPECT_EQ(copy.filename(), fileName);
    EXPECT_EQ(Read("mode.out"), "700\n");
    EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
    EXPECT_FALSE(std::filesystem::exists(copy.parent_path())) << copy;
  }
};

TEST_F(DownloadTest, MenuListsTheFourthItemInTheFormOfTheOthers) {
  auto screens = RunScreens("3", Fake("exit 0"));
  ASSERT_EQ(screens.size(), 2u);
  ExpectMenu(screens[1], "menu");
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(PrinterMenuTexts[slot].size(), PrinterMenuTexts[1].size()) << slot;
    EXPECT_EQ(FindOnScreen(PrinterMenuTexts[slot]), std::make_pair(7 + slot, 8)) << slot;
  }
  EXPECT_EQ(CellColour(11, 8), 9);
  EXPECT_EQ(PrinterMenuTexts[4], "<4>...... Download Your Tagged Information To Your Computer   <");
  EXPECT_NE(screens[1].find(PrinterMenuTexts[4]), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("path.out"));  // 3 quit without a transfer
}

// No program set, or a local caller (nobody on a line to receive it): the menu
// stays the three items it was, byte for byte, and a 4 typed is not taken.
TEST_F(DownloadTest, NoProgramOrALocalCallerKeepsTheThreeItemMenu) {
  Write("Quintar1.TXT", "tagged\r\n");
  const std::vector<std::string> threeItems = RunScreens("3");
  const std::string consoleThree = MenuRows();
  EXPECT_EQ(RunScreens("43"), threeItems);
  EXPECT_FALSE(std::filesystem::exists("printer.out"));

  StartLocalRun(1);
  KeyboardPush("3");
  EXPECT_EQ(RunUntilEnd([] { PrintMenu(Fake("exit 0")); }), KitReturned);
  EXPECT_EQ(MenuRows(), consoleThree);
  EXPECT_FALSE(ScreenContains(PrinterMenuTexts[4]));
  EXPECT_FALSE(std::filesystem::exists("path.out"));

  StartRemoteRun(1);
  EXPECT_EQ(RunScreens("3", {}), threeItems);
}

TEST_F(DownloadTest, SendsACopyOfTheTagFileAndComesBackToTheMenu) {
  const std::string tags = "A\r\n \r\nB\nlast without end\x1a";
  Write("Quintar1.TXT", tags);
  auto screens = RunDownload(Fake("cat \"$0\" > received.out"));
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[2], Nl(9) + Centred("Sending Quintar1.Txt By ZMODEM Now!  Start Your Download!", 10));
  EXPECT_EQ(screens[3], Nl(9) + Centred("Your Tagged Information Was Sent!", 10));
  EXPECT_EQ(Read("received.out"), tags);
  EXPECT_EQ(Read("Quintar1.TXT"), tags);
  ExpectCopyGone("Quintar1.TXT");
}

TEST_F(DownloadTest, EachNodeSendsItsOwnFile) {
  DoorInfo.NodeNumber = 3;
  Write("QUINTAR3.TXT", "node three\r\n");  // in any letter case, as tagging finds it
  Write("Quintar1.TXT", "node one\r\n");
  auto screens = RunDownload(Fake("cat \"$0\" > received.out"));
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[2], Nl(9) + Centred("Sending Quintar3.Txt By ZMODEM Now!  Start Your Download!", 10));
  EXPECT_EQ(Read("received.out"), "node three\r\n");
  ExpectCopyGone("Quintar3.TXT");
}

// A transfer that fails tells the caller in his words; the program's own reason
// goes to the log and onto the console row the caller sees blank.
TEST_F(DownloadTest, ATransferThatFailsSaysSoAndComesBackToTheMenu) {
  Write("Quintar1.TXT", "tagged\r\n");
  // No transfer ran: the 3 after the 4 is the menu's.
  auto screens = RunScreens("43", Program({"no-such-transfer-program-here"}));
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[3], Nl(9) + Centred("The Download Could Not Be Started!", 12));
  ExpectMenu(screens[4], "menu after the failed start");
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{
                               "Download not started: no-such-transfer-program-here: "
                               "No such file or directory"});

  std::filesystem::remove(DoorLogName);
  screens = RunDownload(Fake("exit 3"));
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[2], Nl(9) + Centred("Sending Quintar1.Txt By ZMODEM Now!  Start Your Download!", 10));
  EXPECT_EQ(screens[3], Nl(9) + Centred("The Download Was Not Completed!", 12));
  const std::vector<std::string> logged = LoggedTexts();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0], "Download not completed: sh ended with status 3");
  EXPECT_EQ(Read("Quintar1.TXT"), "tagged\r\n");
  ExpectCopyGone("Quintar1.TXT");
  // The caller's screens hold his words and nothing of the reasons.
  EXPECT_EQ(CallerReceived().find("status 3"), std::string::npos);
}

TEST_F(DownloadTest, NoTagFileRingsAndStartsNoTransfer) {
  auto screens = RunScreens("43", Fake("exit 0"));
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[2], Nl(9) + Centred(DownloadNotFound, 12) + "\a");
  ExpectMenu(screens[3], "menu after not found");
  EXPECT_FALSE(std::filesystem::exists("path.out"));
}

// Another run appending to the tag file holds its lock: the copy is not taken
// (no half of an entry goes out), the caller is told, the log says why.
TEST_F(DownloadTest, ATagFileBeingWrittenIsNotSent) {
  Write("Quintar1.TXT", "tagged\r\n");
  LockHolder otherRun("Quintar1.TXT", F_WRLCK);
  ASSERT_TRUE(otherRun.Locked());
  auto screens = RunScreens("43", Fake("exit 0"));
  otherRun.Release();
  ASSERT_EQ(screens.size(), 4u);
  const std::string reason = "Quintar1.TXT is locked by another node";
  EXPECT_EQ(screens[2], Nl(9) + Centred(reason, 12));
  EXPECT_FALSE(std::filesystem::exists("path.out"));
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Tag file not read for the download: " + reason});
}

}  // namespace
