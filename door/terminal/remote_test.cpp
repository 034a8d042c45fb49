// The door's operations on the serial driver: carrier, reading the caller, long
// sends, pauses and opening the port. How a lost caller ends the run, through
// the door's exit, is tested with the exit in the run layer.
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/terminal/delay.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/remote.h"
#include "door/terminal/send_remote.h"

namespace {

using RemoteTest = KitTest;
TEST_F(RemoteTest, CarrierStatusFollowsTheLine) {
  StartLocalRun();
  int status = -1;
  CarrierStatus(status);
  EXPECT_EQ(status, 1);  // local: present without any port

  StartRemoteRun(1);
  CarrierStatus(status);
  EXPECT_EQ(status, 1);
  line.SetCarrier(false);
  CarrierStatus(status);
  EXPECT_EQ(status, 0);
  line.SetCarrier(true);
  CarrierStatus(status);
  EXPECT_EQ(status, 1);
}

TEST_F(RemoteTest, LongTextArrivesWhole) {
  StartRemoteRun(1);
  std::string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
  SendRemote(text);
  EXPECT_EQ(CallerReceived(), text);
  int16_t port = 1, sent = 0, pending = -1, status = 0;
  ComTxStatus(port, sent, pending, status);
  EXPECT_EQ(pending, 0);
}

TEST_F(RemoteTest, ReadingTheCaller) {
  StartRemoteRun(1);
  int count = -1;
  RemoteCharCount(count);
  EXPECT_EQ(count, 0);
  std::string character = "unchanged";
  ReadRemoteChar(character);
  EXPECT_EQ(character, "unchanged");

  line.Type("xy");
  RemoteCharCount(count);
  EXPECT_EQ(count, 2);
  ReadRemoteChar(character);
  EXPECT_EQ(character, "x");
  ReadRemoteChar(character);
  EXPECT_EQ(character, "y");
  RemoteCharCount(count);
  EXPECT_EQ(count, 0);
}

// Everything the caller's side reads, one count-and-read at a time.
std::string ReadAllFromCaller() {
  std::string got;
  for (;;) {
    int count = 0;
    RemoteCharCount(count);
    if (count == 0) return got;
    std::string character;
    ReadRemoteChar(character);
    got += character;
  }
}

// A telnet caller's Enter is CR LF or CR NUL; only the CR may reach the door.
TEST_F(RemoteTest, LineEndTailsAfterACarriageReturnAreDropped) {
  struct Case {
    const char* name;
    std::string typed, read;
  };
  const std::vector<Case> cases = {
      {"CR LF", "a\r\nb", "a\rb"},
      {"CR NUL", std::string("\r\0x", 3), "\rx"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"a second LF is a key", "\r\n\n", "\r\n"},
      {"LF alone is a key", "\nq", "\nq"},
      {"NUL alone is a key", std::string("\0q", 2), std::string("\0q", 2)},
  };
  StartRemoteRun(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRemoteInput();
    line.Type(c.typed);
    EXPECT_EQ(ReadAllFromCaller(), c.read);
  }
}

TEST_F(RemoteTest, LineEndTailArrivingLaterIsStillDropped) {
  StartRemoteRun(1);
  line.Type("\r");
  EXPECT_EQ(ReadAllFromCaller(), "\r");
  line.Type("\n7");
  EXPECT_EQ(ReadAllFromCaller(), "7");
  // Read without counting first, as a lone read may be.
  line.Type("\r");
  std::string character;
  ReadRemoteChar(character);
  line.Type("\n8");
  ReadRemoteChar(character);
  EXPECT_EQ(character, "8");
}

TEST_F(RemoteTest, LocalRunReadsNothing) {
  StartRemoteRun(1);
  line.Type("z");
  DoorInfo.BaudRate = 1;
  int count = -1;
  RemoteCharCount(count);
  EXPECT_EQ(count, 0);
  std::string character = "kept";
  ReadRemoteChar(character);
  EXPECT_EQ(character, "kept");
}

TEST_F(RemoteTest, DelayWaitsOnTheDoorClockAcrossMidnight) {
  StartLocalRun();
  ClockSetManual(86399);
  Delay(2);
  EXPECT_GE(ClockSeconds(), 1.0);
  EXPECT_LT(ClockSeconds(), 1.5);

  ClockSetManual(KitTestNoon);
  Delay(0);
  EXPECT_EQ(ClockSeconds(), KitTestNoon);
}

// A key pressed during a pause is kept for the next prompt, and the pause
// still ends on time: a key waiting does not end each of its waits at once.
TEST_F(RemoteTest, DelayKeepsAKeyPressedMeanwhile) {
  StartLocalRun();
  KeyboardPush("k");
  const double start = ClockAbsoluteSeconds();
  Delay(5);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start + 5);
  EXPECT_EQ(KeyboardRead(), "k");
}

TEST_F(RemoteTest, OpenComPortSpeedAndFraming) {
  struct Case {
    int32_t baudRate;
    float dataBits;
    uint16_t divisor;
    uint8_t lineControl;
  };
  const Case cases[] = {
      {2400, 8, 48, 0x03},    {300, 7, 384, 0x1A},   {19200, 8, 6, 0x03},
      {38400, 8, 3, 0x03},    {57600, 7, 2, 0x1A},   {115200, 8, 1, 0x03},
  };
  InstallSimulatedLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baudRate);
    DoorInfo.BaudRate = c.baudRate;
    DoorInfo.DataBits = c.dataBits;
    DoorInfo.ComPortNumber = 1;
    EXPECT_EQ(RunUntilEnd([] { OpenComPort(); }), KitReturned);
    EXPECT_EQ(line.divisor(), c.divisor);
    EXPECT_EQ(line.lineControl(), c.lineControl);
    int16_t port = 1, status = 0;
    ComClose(port, status);
  }
}

TEST_F(RemoteTest, OpenComPortFailureEndsTheProgramWithoutTheExit) {
  struct Case {
    int32_t baudRate;
    float port;
    const char* line;
    bool reasonFollows;  // why the port has no line
  };
  const Case cases[] = {
      {14400, 1, "Error -2  opening comm port", false},  // no such speed
      {2400, 2, "Error -1  opening comm port", true},    // no line on COM2
  };
  InstallSimulatedLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VideoReset();
    TerminalStart();
    DoorInfo.BaudRate = c.baudRate;
    DoorInfo.ComPortNumber = c.port;
    DoorInfo.DataBits = 8;
    DoorInfo.ExitLine1Color = 0;  // the exit would say good-bye
    const int code = RunUntilEnd([] { OpenComPort(); });
    EXPECT_NE(code, KitReturned);
    EXPECT_NE(code, 0);
    EXPECT_EQ(ScreenRowTrimmed(1), c.line);
    EXPECT_EQ(CellColour(1, 1), 12);
    EXPECT_EQ(ScreenRowTrimmed(2).empty(), !c.reasonFollows) << ScreenRowTrimmed(2);
    EXPECT_FALSE(ScreenContains("Closing Door"));
    EXPECT_EQ(DoorInfo.Run, RunState::Running);
  }
}

}  // namespace
