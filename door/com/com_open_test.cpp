// Opening a port: the checks and their order, the speed and line-control
// tables, the ring set-up, and what a refused open leaves alone.
#include <string>

#include "door/com/com_test_fixture.h"

namespace {

// What an open could have touched, taken before and after.
struct Untouched {
  // The first four are read back through I/O ports: three UART registers and the interrupt
  // controller's mask. The next three are what the simulated line was last told, so a change made
  // on either side of the UART is noticed.
  uint8_t ier, lcr, mcr, mask;
  uint16_t lineDivisor;
  uint8_t lineControl, lineOutputs;
  InterruptVector vectors[6];
  bool operator==(const Untouched& other) const {
    if (ier != other.ier || lcr != other.lcr || mcr != other.mcr || mask != other.mask ||
        lineDivisor != other.lineDivisor || lineControl != other.lineControl ||
        lineOutputs != other.lineOutputs)
      return false;
    for (int i = 0; i < 6; ++i)
      if (vectors[i] != other.vectors[i]) return false;
    return true;
  }
};

// Takes the snapshots that the refusal test compares before and after an open.
class ComOpenTest : public ComTest {
 protected:
  Untouched Snapshot() {
    // The values follow the field order of Untouched, so the two must change together. Offsets 1,
    // 3 and 4 are interrupt enable, line control and modem control, which can be read without
    // disturbing the UART. The vectors start out null and are filled in below.
    Untouched state{Register(Com1, 1), Register(Com1, 3), Register(Com1, 4), InPort(0x21),
                    line.divisor(), line.lineControl(), line.modemOutputs(), {}};
    for (int i = 0; i < 6; ++i) state.vectors[i] = GetVector(DriverVectors[i]);
    return state;
  }
};

// A row holds the arguments of one open, whether rings are set up first, and the negated error
// code expected. The row with -7936 is 57600 - 65536, the value 57600 takes in 16 bits, which is
// not a speed code.
struct RefusedOpen {
  const char* what;
  int16_t port, speed, parity, stopBits, dataBits;
  bool buffers;
  int16_t status;
};

// Each row breaks one check, or several to show which comes first.
const RefusedOpen refusedOpens[] = {
    {"port 0", 0, 2400, 0, 1, 8, true, -1},
    {"port 3", 3, 2400, 0, 1, 8, true, -1},
    {"port 4", 4, 2400, 0, 1, 8, true, -1},
    {"port 2 absent from the BIOS table", 2, 2400, 0, 1, 8, true, -1},
    {"unknown speed", 1, 2401, 0, 1, 8, true, -2},
    {"speed 0", 1, 0, 0, 1, 8, true, -2},
    {"-768 is not 76800", 1, -768, 0, 1, 8, true, -2},
    {"57600 as 16 bits", 1, -7936, 0, 1, 8, true, -2},
    {"parity 5", 1, 2400, 5, 1, 8, true, -3},
    {"parity -1", 1, 2400, -1, 1, 8, true, -3},
    {"stop bits 0", 1, 2400, 0, 0, 8, true, -4},
    {"stop bits 3", 1, 2400, 0, 3, 8, true, -4},
    {"data bits 4", 1, 2400, 0, 1, 4, true, -5},
    {"data bits 9", 1, 2400, 0, 1, 9, true, -5},
    {"no rings", 1, 2400, 0, 1, 8, false, -6},
    // order: the earlier check wins
    {"bad port before bad speed", 5, 7, 9, 9, 9, false, -1},
    {"bad speed before bad parity", 1, 7, 9, 9, 9, false, -2},
    {"bad parity before bad stop bits", 1, 2400, 9, 9, 9, false, -3},
    {"bad stop bits before bad data bits", 1, 2400, 0, 9, 9, false, -4},
    {"bad data bits before missing rings", 1, 2400, 0, 1, 9, false, -5},
};

TEST_F(ComOpenTest, RefusedOpenReturnsItsErrorAndTouchesNothing) {
  for (const RefusedOpen& row : refusedOpens) {
    SCOPED_TRACE(row.what);
    // Each row must start without the rings of the row before, or the rows with buffers false
    // could not reach the missing-rings check.
    ComDriverReset();
    if (row.buffers) {
      ASSERT_EQ(SetBuffers(1), 0);
      // Setting buffers does not consult the BIOS table, so this works for the absent port 2 as
      // well.
      ASSERT_EQ(SetBuffers(2), 0);
    }
    Untouched before = Snapshot();
    EXPECT_EQ(Open(row.port, row.speed, row.parity, row.stopBits, row.dataBits), row.status);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(Write("x", 1), -ComNotOpen);
  }
}

TEST_F(ComOpenTest, PortThreeIsRefusedEvenWhenTheBiosListsIt) {
  // The table index counts from 0, so entry 2 belongs to port 3. Giving it a real base shows that
  // the port number is refused before the table is looked at.
  SetBiosComPortBase(2, Com1);
  ASSERT_EQ(SetBuffers(1), 0);
  EXPECT_EQ(Open(3), -1);
  EXPECT_EQ(SetBuffers(3), -1);
  SetBiosComPortBase(2, 0);
}

// The divisor is 115200 over the speed with the fraction dropped: 2000 gives 57.6, so 57. Speeds
// above 19200 are coded as minus their hundreds, since 38400 does not fit in an int16_t: -384
// gives 3.
struct SpeedRow {
  int16_t code;
  uint16_t divisor;
};

const SpeedRow speeds[] = {
    {50, 2304},  {75, 1536},  {110, 1047}, {134, 859},  {150, 768},   {300, 384},
    {600, 192},  {1200, 96},  {1800, 64},  {2000, 57},  {2400, 48},   {4800, 24},
    {9600, 12},  {19200, 6},  {-384, 3},   {-576, 2},   {-1152, 1},
};

TEST_F(ComOpenTest, EverySpeedCodeProgramsItsDivisor) {
  // One call serves all the rows, because closing a port keeps its rings.
  ASSERT_EQ(SetBuffers(), 0);
  for (const SpeedRow& row : speeds) {
    SCOPED_TRACE(row.code);
    ASSERT_EQ(Open(1, row.code), 0);
    EXPECT_EQ(Divisor(Com1), row.divisor);
    EXPECT_EQ(line.divisor(), row.divisor);
    int16_t port = 1, status = 99;
    ComClose(port, status);
    ASSERT_EQ(status, 0);
  }
}

// Line control adds up data bits minus 5, 0x04 for two stop bits, and the parity bits. Mark parity
// with 2 stop bits and 6 data bits is 0x28 + 0x04 + 0x01 = 0x2D.
struct FramingRow {
  int16_t parity, stopBits, dataBits;
  uint8_t lineControl;
};

const FramingRow framings[] = {
    {0, 1, 8, 0x03},  // 8N1
    {2, 1, 7, 0x1A},  // 7E1
    {1, 1, 7, 0x0A},  // odd
    {3, 2, 6, 0x2D},  // mark, 2 stop bits
    {4, 1, 5, 0x38},  // space, 5 data bits
};

TEST_F(ComOpenTest, LineControlFromParityStopAndDataBits) {
  ASSERT_EQ(SetBuffers(), 0);
  for (const FramingRow& row : framings) {
    SCOPED_TRACE(row.lineControl);
    ASSERT_EQ(Open(1, 9600, row.parity, row.stopBits, row.dataBits), 0);
    // The match also shows that the divisor latch bit, 0x80, was cleared again after the divisor
    // was set.
    EXPECT_EQ(Register(Com1, 3), row.lineControl);
    EXPECT_EQ(line.lineControl(), row.lineControl);
    int16_t port = 1, status = 99;
    ComClose(port, status);
  }
}

TEST_F(ComOpenTest, OpenEnablesInterruptsRaisesDtrRtsOut2AndHooksVectors) {
  // The open ORs its bits into the modem control it finds, so starting from 0 shows that DTR, RTS
  // and OUT2 (0x01 + 0x02 + 0x08) come from the open itself.
  OutPort(Com1 + 4, 0x00);
  SetUpAndOpen();
  EXPECT_EQ(Register(Com1, 1), 0x0F);
  EXPECT_EQ(Register(Com1, 4), 0x0B);
  EXPECT_EQ(line.modemOutputs() & 0x0B, 0x0B);
  for (uint8_t vector : {0x0C, 0x1C, 0x20, 0x21, 0x28}) EXPECT_NE(GetVector(vector), nullptr);
  EXPECT_EQ(GetVector(0x0B), nullptr);  // COM2's vector is not taken
  // Bit 4 of the mask is COM1's interrupt line; the other bits keep their BIOS values.
  EXPECT_EQ(InPort(0x21), BiosMask & ~0x10);
}

TEST_F(ComOpenTest, OpenDrainsWhatTheUartHadPending) {
  line.Type("stale");  // arrives before the port is open: nobody takes it
  SetUpAndOpen();
  EXPECT_EQ(RxCount(), 0);
  line.Type("A");
  EXPECT_EQ(ReadAll(), "A");
}

// The shortening happens only while the port's vector is still unsaved, so it is tied to the first
// open and not to each one. Setting the buffers stores the full 8192 again but leaves the
// saved-vector flag alone.
TEST_F(ComOpenTest, FirstOpenShortensTheRingsByOneByteAndSetBuffersGivesItBack) {
  SetUpAndOpen();
  EXPECT_EQ(Write(std::string(8192, 'x')), -ComTransmitFull);
  EXPECT_EQ(Write(std::string(8191, 'x')), 0);
  // Empties the line's record so that the size check at the end counts only the last write.
  line.TakeSent();

  int16_t port = 1, status = 99;
  ComClose(port, status);
  ASSERT_EQ(Open(), 0);  // rings kept as they were
  EXPECT_EQ(Write(std::string(8192, 'x')), -ComTransmitFull);

  ComClose(port, status);
  // Must follow the close, since the call is refused while the port is open.
  ASSERT_EQ(SetBuffers(), 0);
  ASSERT_EQ(Open(), 0);  // vector already saved: no second shortening
  EXPECT_EQ(Write(std::string(8192, 'x')), 0);
  EXPECT_EQ(line.TakeSent().size(), 8192u);
}

TEST_F(ComOpenTest, SetBuffersIsRefusedForAnOpenPortOrABadPort) {
  SetUpAndOpen();
  // An open port gets the same error code as an invalid number, so the status alone does not tell
  // the two apart.
  EXPECT_EQ(SetBuffers(1), -1);
  EXPECT_EQ(SetBuffers(0), -1);
  EXPECT_EQ(SetBuffers(3), -1);
  EXPECT_EQ(SetBuffers(2), 0);  // COM2 is closed, even without a UART
}

}  // namespace
