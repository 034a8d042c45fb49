// The ncurses console on a real pseudo-terminal: what reaches the terminal, and
// that the last screen is still there after the program ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/keyboard.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/dos/wait.h"

namespace {

// Runs the platform in a child on a new pty and returns everything it wrote.
std::string RunOnPty(void (*door)(), int& exitStatus) {
  int master = -1;
  winsize size{30, 100, 0, 0};
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    DoorSettings settings;
    settings.console.choice = ConsoleChoice::Tty;
    PcPlatformStart(settings);
    door();
    _exit(99);
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(child, &status, 0);
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  return output;
}

void DrawAndEnd() {
  if (ConsoleIsHeadless()) _exit(98);
  VideoSetColor(14, 1);
  VideoWrite("Hi\x01\x1b[2J\x07 \xDB");
  VideoNewLine();
  VideoSetCursor(25, 1);
  VideoWrite("bottom row");
  DosTerminate(4);
}

TEST(CursesConsoleTest, ControlBytesAreGlyphsAndTheLastScreenStaysAfterTheEnd) {
  int status = 0;
  std::string output = RunOnPty(DrawAndEnd, status);
  ASSERT_EQ(status, 4) << output;
  // ESC, BEL and 01h arrive as their glyphs: a left arrow, a bullet, a face.
  std::string drawn = "Hi\xE2\x98\xBA\xE2\x86\x90[2J\xE2\x80\xA2 \xE2\x96\x88";
  EXPECT_NE(output.find(drawn), std::string::npos);
  EXPECT_EQ(output.find('\a'), std::string::npos);
  // The terminal's alternate screen is left; the screen is then shown again on
  // the normal one, so nothing the door drew is lost.
  size_t left = output.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  std::string after = output.substr(left);
  EXPECT_NE(after.find(drawn), std::string::npos);
  EXPECT_NE(after.find("bottom row"), std::string::npos);
  EXPECT_LT(after.find(drawn), after.find("bottom row"));
}

void RingTheLocalBell() {
  if (ConsoleIsHeadless()) _exit(98);
  VideoWrite("page");
  VideoDirectOutput(7);  // a page round
  VideoTeletype(7);      // a tune's local side
  DosTerminate(5);
}

TEST(CursesConsoleTest, TheLocalBellRingsTheTerminal) {
  int status = 0;
  std::string output = RunOnPty(RingTheLocalBell, status);
  ASSERT_EQ(status, 5) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 2) << output;
  EXPECT_LT(output.find("page"), output.find('\a'));  // drawn before it rings
}

// The sysop's terminal hangs up, and no SIGHUP comes (the door is not the
// session leader that would get it): the console is gone after one look, and
// waiting for a key does not go on waking at once.
TEST(CursesConsoleTest, ATerminalThatHangsUpIsGoneAndNoLongerWakesTheDoor) {
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    DoorSettings settings;
    settings.console.choice = ConsoleChoice::Tty;
    PcPlatformStart(settings);
    signal(SIGHUP, SIG_IGN);
    if (ConsoleIsHeadless()) _exit(98);
    VideoWrite("ready");
    ConsoleRefresh();
    int wakes = 0;
    const double until = ClockAbsoluteSeconds() + 2;
    while (ClockAbsoluteSeconds() < until) {
      KeyboardRead();
      if (ConsoleGone()) break;
      WaitForEvent(until);
      ++wakes;
    }
    if (!ConsoleGone()) _exit(wakes > 100 ? 2 : 3);  // 2: it spun
    if (!ConsoleIsHeadless() || ConsoleInputFd() != -1) _exit(4);
    _exit(wakes < 5 ? 0 : 5);
  }
  std::string output;
  char buffer[4096];
  while (output.find("ready") == std::string::npos) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(master);  // the terminal goes away
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
