#include "door/dos/printer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "door/dos/dos_test_dir.h"

namespace {

class PrinterTest : public DosTestDir {
 protected:
  void TearDown() override {
    SetPrinterSetting("");
    DosTestDir::TearDown();
  }
  static void SetPrinter(const std::string& setting) { SetPrinterSetting(setting); }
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

// A BBS hands the door its caller as a descriptor that is not closed on exec,
// and may make the caller's terminal the door's own: the command can reach
// neither, for it holds no descriptor but its three and no terminal.
TEST_F(PrinterTest, CommandHoldsNoDescriptorOfTheDoorsAndNoTerminal) {
  int callerLine[2];
  ASSERT_EQ(pipe(callerLine), 0);  // without close-on-exec, as handed over
  const std::string fd = std::to_string(callerLine[1]);
  SetPrinter("|cat > /dev/null; { echo to the caller >&" + fd +
             "; } 2>/dev/null; echo $$ > pid.txt; cat /proc/$$/stat > stat.txt");
  const bool printed = PrinterWrite("page\r\n", error_);
  close(callerLine[1]);
  std::string leaked;
  char chunk[64];
  for (ssize_t n; (n = read(callerLine[0], chunk, sizeof chunk)) > 0;)
    leaked.append(chunk, static_cast<size_t>(n));
  close(callerLine[0]);
  ASSERT_TRUE(printed) << error_;
  EXPECT_EQ(leaked, "");
  // After the command's name in brackets: state, parent, group, session, terminal.
  const std::string stat = Read("stat.txt");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = -1;
  fields >> state >> parent >> group >> session >> terminal;
  EXPECT_EQ(session, std::stol(Read("pid.txt"))) << stat;  // a session of its own
  EXPECT_EQ(terminal, 0) << stat;
}

// A mask line ("SigIgn:") of /proc/<pid>/status as the command saw it.
uint64_t StatusMask(const std::string& status, const std::string& name) {
  const size_t at = status.find(name + ":\t");
  if (at == std::string::npos) return ~uint64_t{0};
  return std::strtoull(status.c_str() + at + name.size() + 2, nullptr, 16);
}

uint64_t SignalBit(int number) { return uint64_t{1} << (number - 1); }

TEST_F(PrinterTest, CommandStartsWithDefaultSignalDispositions) {
  // As the door runs: SIGPIPE ignored; SIGUSR1 ignored too, standing for
  // whatever else the door might ignore.
  struct sigaction ignore {}, oldPipe {}, oldUser1 {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGUSR1, &ignore, &oldUser1);

  SetPrinter("|cat > /dev/null; cat /proc/self/status > status.txt");
  const bool printed = PrinterWrite("page\r\n", error_);

  sigaction(SIGUSR1, &oldUser1, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);

  ASSERT_TRUE(printed) << error_;
  const std::string status = Read("status.txt");
  const uint64_t ignored = StatusMask(status, "SigIgn");
  EXPECT_EQ(ignored & SignalBit(SIGPIPE), 0u) << status;
  EXPECT_EQ(ignored & SignalBit(SIGUSR1), 0u) << status;
}

}  // namespace
