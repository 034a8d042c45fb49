// Reading, writing and watching an open port: ring capacity and wrap-around,
// dropped bytes, counts, the sent counter, the modem-status snapshot and the
// tick watchdog.
#include <poll.h>

#include <string>

#include "door/com/com_test_fixture.h"

namespace {

using ComIoTest = ComTest;

// Letters cycle from 'A' shifted by seed, so Numbered(5, 3) gives "DEFGH"; a lost or swapped byte
// shows up as a mismatch.
std::string Numbered(size_t length, int seed = 0) {
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + (i + seed) % 26);
  return text;
}

// Nothing is opened here, so ports 1 and 2 pass the range check and fail on the open flag, while 0
// and 3 fail the range check itself. Each output starts with a value that a successful call would
// replace.
TEST_F(ComIoTest, OperationsOnAClosedOrInvalidPortFailAndLeaveOutputsAlone) {
  struct Row {
    int16_t port, status;
  };
  for (Row row : {Row{1, -ComNotOpen}, Row{2, -ComNotOpen}, Row{0, -1}, Row{3, -1}}) {
    SCOPED_TRACE(row.port);
    int16_t port = row.port, status = 99, count = 55, sent = 66, pending = 77;
    std::string buffer = "keep";
    ComRead(port, buffer, count, status);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(buffer, "keep");
    EXPECT_EQ(count, 55);
    status = 99;
    ComWrite(port, "x", status);
    EXPECT_EQ(status, row.status);
    status = 99;
    ComRxCount(port, count, status);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(count, 55);
    status = 99;
    ComTxStatus(port, sent, pending, status);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(sent, 66);
    EXPECT_EQ(pending, 77);
    int16_t b = 5;
    status = 99;
    // One variable stands for all eight outputs; a successful call stores only 0 or 1, so a 5
    // afterwards proves that none was written.
    ComModemStatus(port, b, b, b, b, b, b, b, b, status);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(b, 5);
  }
  EXPECT_TRUE(line.TakeSent().empty());
}

TEST_F(ComIoTest, ReadMovesAtMostTheBufferLengthAndKeepsItsLength) {
  SetUpAndOpen();
  line.Type("hello");
  EXPECT_EQ(RxCount(), 5);

  int16_t port = 1, count = -1, status = 99;
  std::string one = " ";
  ComRead(port, one, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(one, "h");
  EXPECT_EQ(RxCount(), 4);

  std::string wide = "0123456789";
  // Four bytes wait for a buffer of ten, so min(4, 10) = 4 are moved and the tail "456789" keeps
  // its old contents; count, not the string's length, tells the caller how much is new.
  ComRead(port, wide, count, status);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(wide, "ello456789");

  ComRead(port, wide, count, status);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(wide, "ello456789");

  line.Type("z");
  std::string empty;
  // A zero-length buffer is a successful read of nothing: the "z" stays queued and still counts.
  ComRead(port, empty, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RxCount(), 1);
}

TEST_F(ComIoTest, FullReceiveRingDropsFurtherBytesUntilRead) {
  SetUpAndOpen();
  std::string typed = Numbered(8191);
  line.Type(typed);
  EXPECT_EQ(RxCount(), 8191);
  // The pass reads each byte out of the UART before it checks for room, so a full ring loses the
  // new bytes, keeps the old ones, and leaves no received-data interrupt pending that would keep
  // the pass looping.
  line.Type("!!");
  EXPECT_EQ(RxCount(), 8191);
  EXPECT_EQ(ReadAll(), typed);
  line.Type("after");
  EXPECT_EQ(ReadAll(), "after");
}

TEST_F(ComIoTest, ReceiveRingWrapsAroundInOrder) {
  SetUpAndOpen();
  line.Type(Numbered(6000));
  ASSERT_EQ(ReadAll().size(), 6000u);
  std::string across = Numbered(5000, 3);  // runs past the end of the area
  line.Type(across);
  EXPECT_EQ(ReadAll(), across);
}

TEST_F(ComIoTest, WriteSendsEveryByteInOrderAndCountsThem) {
  SetUpAndOpen();
  std::string text = "\xDC\xDB\x1b[1;33mHello\r\n";
  // The zero byte is appended on its own because a string literal converted to std::string ends at
  // its first zero. With it and "end" the text is 20 bytes, which is what the sent counter must
  // report.
  text += '\0';
  text += "end";
  EXPECT_EQ(Write(text), 0);
  EXPECT_EQ(line.TakeSent(), text);

  int16_t port = 1, sent = -1, pending = -1, status = 99;
  ComTxStatus(port, sent, pending, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sent, static_cast<int16_t>(text.size()));
  EXPECT_EQ(pending, 0);
  ComTxStatus(port, sent, pending, status);
  EXPECT_EQ(sent, 0);  // the counter restarted
  EXPECT_EQ(pending, 0);

  // An empty write returns before the transmitter is started, so it succeeds without running a
  // pass.
  EXPECT_EQ(Write(""), 0);
  EXPECT_TRUE(line.TakeSent().empty());
}

TEST_F(ComIoTest, WriteOfExactlyTheFreeRoomFitsAndOneMoreIsRefused) {
  SetUpAndOpen();
  LoseTransmitterInterrupt();
  ASSERT_EQ(Write(Numbered(100)), 0);
  EXPECT_EQ(line.TakeSent(), "A");  // one byte per pass now
  ASSERT_EQ(Pending(), 99);

  // With 99 bytes pending in a ring of 8191, 8092 are free. This write asks for 8093, and the room
  // check comes before the first byte is queued, so the refusal is all or nothing.
  EXPECT_EQ(Write(std::string(8191 - 99 + 1, 'x')), -ComTransmitFull);
  EXPECT_EQ(Pending(), 99);
  EXPECT_TRUE(line.TakeSent().empty());

  EXPECT_EQ(Write(std::string(8191 - 99, 'y')), 0);
  EXPECT_EQ(line.TakeSent(), "B");
  // 99 + 8092 fills the ring to 8191, and the pass started by the write then takes one byte out.
  EXPECT_EQ(Pending(), 8190);
}

TEST_F(ComIoTest, WatchdogSendsStalledOutputEverySecondTick) {
  SetUpAndOpen();
  LoseTransmitterInterrupt();
  // The write's own pass sends "a" and sets the port's tick count to 0. The first tick raises it
  // to 1, below the limit of 2; the second reaches 2, runs a pass that sends "b" and starts the
  // count again.
  ASSERT_EQ(Write("abcd"), 0);
  EXPECT_EQ(line.TakeSent(), "a");
  RunTimerTick();
  EXPECT_TRUE(line.TakeSent().empty());
  RunTimerTick();
  EXPECT_EQ(line.TakeSent(), "b");
  RunTimerTick();
  RunTimerTick();
  EXPECT_EQ(line.TakeSent(), "c");
  EXPECT_EQ(Pending(), 1);
}

// A watchdog pass that finds nothing wakes no waiting task; one that moves a
// byte or sees the carrier go does.
TEST_F(ComIoTest, OnlyAWatchdogPassThatChangedSomethingWakesTheTask) {
  // Polls with a zero timeout, so it never blocks, and clears the wake, so each call reports only
  // what was raised since the call before.
  auto woken = [] {
    pollfd fd{MachineWakeFd(), POLLIN, 0};
    bool raised = poll(&fd, 1, 0) == 1;
    ClearMachineWake();
    return raised;
  };
  SetUpAndOpen();
  woken();
  // Four ticks make two watchdog passes, since a port is serviced on every second tick.
  for (int tick = 0; tick < 4; ++tick) RunTimerTick();
  EXPECT_FALSE(woken()) << "passes on a quiet line";

  LoseTransmitterInterrupt();
  ASSERT_EQ(Write("ab"), 0);
  woken();
  RunTimerTick();
  RunTimerTick();
  // The "a" left with the write itself, before the wake was cleared; only "b" is the watchdog's.
  EXPECT_EQ(line.TakeSent(), "ab");
  EXPECT_TRUE(woken()) << "the watchdog sent a byte";

  line.HoldInterrupts(true);
  line.SetCarrier(false);
  EXPECT_FALSE(woken());
  RunTimerTick();
  RunTimerTick();
  EXPECT_EQ(Carrier(), 0);
  EXPECT_TRUE(woken()) << "the watchdog saw the carrier go";
  line.HoldInterrupts(false);
}

TEST_F(ComIoTest, TransmitRingWrapsAroundInOrder) {
  SetUpAndOpen();
  std::string sent;
  for (int round = 0; round < 5; ++round) {
    std::string text = Numbered(3000, round);
    ASSERT_EQ(Write(text), 0);
    EXPECT_EQ(line.TakeSent(), text);
  }
}

TEST_F(ComIoTest, ModemStatusBitsAndTheirChangeFlags) {
  SetUpAndOpen();
  int16_t port = 1, b[8], status = 99;
  // The arguments run from bit 7 down to bit 0, so b[n] holds bit n of the snapshot.
  auto read = [&] { ComModemStatus(port, b[7], b[6], b[5], b[4], b[3], b[2], b[1], b[0], status); };

  read();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b[7], 1);  // DCD, DSR, CTS present on the simulated line
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[5], 1);
  EXPECT_EQ(b[4], 1);

  // The inputs go from DCD, DSR and CTS to DCD and ring. The low bits flag changes since the last
  // read: DSR sets bit 1 and CTS bit 0, but bit 2 marks only the end of a ring, so it stays 0
  // here.
  line.SetModemInputs(0xC0);  // DSR and CTS drop, ring starts: a modem-status interrupt
  read();
  EXPECT_EQ(b[7], 1);
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[0], 1);

  line.SetModemInputs(0x00);  // ring ends and carrier drops
  read();
  EXPECT_EQ(b[7], 0);
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[2], 1);
  // Reading the modem-status register clears its change flags, so the earlier DSR and CTS changes
  // are gone by this pass.
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[0], 0);
}

// ComModemStatus returns the value stored by the last pass and does not touch the UART. With
// interrupts held and no tick run, no pass has seen the carrier drop.
TEST_F(ComIoTest, SnapshotIsTheLastValueReadNotAFreshRead) {
  SetUpAndOpen();
  line.HoldInterrupts(true);
  line.SetCarrier(false);
  EXPECT_EQ(Carrier(), 1);
}

TEST_F(ComIoTest, CarrierLossShowsWithinTwoTicksWithoutAnInterrupt) {
  SetUpAndOpen();
  line.HoldInterrupts(true);
  line.SetCarrier(false);
  // The second tick's watchdog pass reads the modem-status register directly, so it needs no
  // interrupt from the port.
  RunTimerTick();
  RunTimerTick();
  EXPECT_EQ(Carrier(), 0);
  line.HoldInterrupts(false);
  EXPECT_EQ(Carrier(), 0);

  line.SetCarrier(true);
  EXPECT_EQ(Carrier(), 1);
}

TEST_F(ComIoTest, HeldBytesArriveWhenReleased) {
  SetUpAndOpen();
  line.HoldInterrupts(true);
  line.Type("abc");
  // ComRxCount counts the ring, not the UART, so bytes no pass has collected yet are invisible to
  // the caller.
  EXPECT_EQ(RxCount(), 0);
  line.HoldInterrupts(false);
  EXPECT_EQ(ReadAll(), "abc");
}

TEST_F(ComIoTest, ComTwoWorksOnItsOwnLine) {
  InstallCom2();
  SetUpAndOpen(2);
  line2.Type("two");
  EXPECT_EQ(ReadAll(2), "two");
  EXPECT_EQ(Write("out", 2), 0);
  EXPECT_EQ(line2.TakeSent(), "out");
  EXPECT_TRUE(line.TakeSent().empty());
  // A cleared mask bit lets an interrupt line through. Only bit 3, COM2's line, is cleared; COM1's
  // bit stays as the BIOS left it because port 1 was never opened.
  EXPECT_EQ(InPort(0x21), BiosMask & ~0x08);
}

}  // namespace
