// The whole start of the store on a simulated caller's line: the kit's start-up
// from a configuration file and DOOR.SYS, the catalogue check, the welcome, the
// menu and the quit with the drop file written back.
#include "store/store_main.h"

#include <fstream>
#include <sstream>

#include "door/run/door_command_line.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/vendor_settings.h"

namespace {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class StoreMainTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    WriteTestFile("QUINTARO.CFG", CrLfLines({"DOOR.SYS", "Vorlane BBS", "Dale", "Harrow"}));
    WriteTestFile("DOOR.SYS",
              CrLfLines({"COM1:", "2400", "8", "1", "N", "Y", "N", "Y", "Y", "ANNA BELL",
                         "Springdale, AR", "501 555-0123", "501 555-0199", "SECRET", "100",
                         "27", "11-02-1994", "3420", "57", "NG", "N", "ABC", "1",
                         "12-31-1999", "1", "Z", "0", "0", "0", "9999"}));
    WriteTestFile(ProductFileName, std::string(std::stol(ExpectedProductFileLength), 'x'));
    WriteTestFile(QuickListFileName, std::string(std::stol(ExpectedQuickListFileLength), 'x'));
    InstallUart(1, &line);  // DoorStart opens the port itself
    static char program[] = "quintarl", config[] = "QUINTARO.CFG";
    static char* argv[] = {program, config, nullptr};
    SetDoorCommandLine(2, argv);
  }

  void TearDown() override {
    int16_t port = 1, status = 0;
    ComClose(port, status);
    RemoveUart(1);
    KitTest::TearDown();
  }

  // Line n (from 1) of the drop file, without its CR LF.
  std::string DropFileLine(int n) {
    std::istringstream in(ReadTestFile("DOOR.SYS"));
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
};

TEST_F(StoreMainTest, GreetsShowsTheMenuAndQuitsWithTheDropFileWrittenBack) {
  // The key comes after the welcome's pause, when the menu waits for it.
  KeyboardPushAt(ClockAbsoluteSeconds() + 10, "7");
  EXPECT_NE(RunUntilEnd([] { StoreMain({}); }), KitReturned);
  std::string sent = CallerReceived();
  size_t greeting = sent.find("Good AfterNoon, ANNA BELL");
  size_t menu = sent.find("Quintaro Main Selection Menu");
  size_t goodbye = sent.find(StoreExitLine1);
  ASSERT_NE(greeting, std::string::npos);
  ASSERT_NE(menu, std::string::npos);
  ASSERT_NE(goodbye, std::string::npos);
  EXPECT_LT(greeting, menu);
  EXPECT_LT(menu, goodbye);
  EXPECT_NE(sent.find("ANNA BELL, You Have 57 Minutes To Enjoy Quintaro"), std::string::npos);
  EXPECT_NE(sent.find(StoreExitLine2), std::string::npos);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);  // the caller's terminal has no ANSI
  EXPECT_EQ(DoorInfo.ProgramName, "Quintaro");
  EXPECT_EQ(DoorInfo.UpperCaseInput, 1);
  EXPECT_EQ(DoorInfo.ShareLoaded, 1);
  // The welcome's pause took five seconds of the 57 minutes, not a whole minute.
  EXPECT_EQ(DropFileLine(10), "ANNA BELL");
  EXPECT_EQ(DropFileLine(19), " 57 ");
}

TEST_F(StoreMainTest, AlteredCatalogueSkipsWelcomeAndMenu) {
  WriteTestFile(QuickListFileName, std::string(std::stol(ExpectedQuickListFileLength) + 1, 'x'));
  KeyboardPush("x");
  EXPECT_NE(RunUntilEnd([] { StoreMain({}); }), KitReturned);
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("Some One Has Altered The Data File!"), std::string::npos);
  EXPECT_EQ(sent.find("Good AfterNoon"), std::string::npos);
  EXPECT_EQ(sent.find("Quintaro Main Selection Menu"), std::string::npos);
  EXPECT_NE(sent.find(StoreExitLine1), std::string::npos);
  EXPECT_EQ(DropFileLine(19), " 57 ");
}

}  // namespace
