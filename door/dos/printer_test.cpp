#include "door/dos/printer.h"

#include <cstdlib>
#include <filesystem>

#include "door/dos/dos_test_dir.h"

namespace {

class PrinterTest : public DosTestDir {
 protected:
  void TearDown() override {
    unsetenv("DOOR_LPT1");
    DosTestDir::TearDown();
  }
  static void SetPrinter(const std::string& setting) {
    setenv("DOOR_LPT1", setting.c_str(), 1);
  }
  std::string error_;
};

TEST_F(PrinterTest, PathIsAppendedToAndCreated) {
  SetPrinter((dir_ / "LPT1.OUT").string());
  ASSERT_TRUE(PrinterWrite("page one\r\n\x0C", error_)) << error_;
  ASSERT_TRUE(PrinterWrite("page two\r\n", error_)) << error_;
  EXPECT_EQ(Read("LPT1.OUT"), "page one\r\n\x0Cpage two\r\n");
}

TEST_F(PrinterTest, PathThatCannotBeOpenedIsReported) {
  SetPrinter((dir_ / "nodir" / "lp0").string());
  EXPECT_FALSE(PrinterWrite("x", error_));
  EXPECT_NE(error_.find("cannot open"), std::string::npos) << error_;
  EXPECT_NE(error_.find("No such file or directory"), std::string::npos) << error_;
}

TEST_F(PrinterTest, CommandGetsTheBytesOnItsInput) {
  SetPrinter("|cat > printed.txt");
  std::string bytes = "Item 1\r\n\xDC\xDB\r\n";
  ASSERT_TRUE(PrinterWrite(bytes, error_)) << error_;
  EXPECT_EQ(Read("printed.txt"), bytes);
}

TEST_F(PrinterTest, FailingCommandsAreReported) {
  struct Case {
    const char* setting;
    const char* expected;  // part of the message
  } cases[] = {
      {"|exit 3", "failed with exit status 3"},
      {"|echo printer jammed >&2; exit 1", "exit status 1: printer jammed"},
      {"|no-such-spooler-here", "exit status 127"},
      {"|kill -9 $$", "ended by signal 9"},
      {"| ", "no printer command"},  // would print nothing, yet succeed
  };
  for (const Case& c : cases) {
    SetPrinter(c.setting);
    EXPECT_FALSE(PrinterWrite("text\r\n", error_)) << c.setting;
    EXPECT_NE(error_.find(c.expected), std::string::npos) << c.setting << ": " << error_;
  }
}

TEST_F(PrinterTest, CommandThatStopsReadingIsAFailureNotAnEnd) {
  SetPrinter("|true");
  // More than a pipe holds, so the write meets a closed pipe (SIGPIPE held back).
  EXPECT_FALSE(PrinterWrite(std::string(1 << 20, 'x'), error_));
  EXPECT_NE(error_.find("cannot write to printer command"), std::string::npos) << error_;
}

TEST_F(PrinterTest, CommandOutputDoesNotReachOurOutput) {
  SetPrinter("|cat > /dev/null; echo request id is lp-1");
  testing::internal::CaptureStdout();
  bool printed = PrinterWrite("x", error_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(printed) << error_;
}

}  // namespace
