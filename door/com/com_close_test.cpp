// Closing a port: the UART, the interrupt controller's mask and the port's
// vector as they were before the open; the system hooks stay.
#include "door/com/com_test_fixture.h"

namespace {

using ComCloseTest = ComTest;

void OtherHandler(CpuRegisters&) {}

int16_t Close(int16_t port = 1) {
  int16_t status = 99;
  ComClose(port, status);
  return status;
}

// The registers as some earlier program left them: 4800 bit/s 7E1, DTR on only.
void LeaveUartAsFound(uint16_t base) {
  OutPort(base + 3, 0x80);
  OutPort(base, 24);
  OutPort(base + 1, 0);
  OutPort(base + 3, 0x1A);
  OutPort(base + 1, 0x00);
  OutPort(base + 4, 0x01);
}

TEST_F(ComCloseTest, CloseRestoresDivisorIerLcrMcrAndTheVector) {
  LeaveUartAsFound(Com1);
  SetVector(0x0C, OtherHandler);
  SetUpAndOpen();
  ASSERT_NE(GetVector(0x0C), OtherHandler);

  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Divisor(Com1), 24);
  EXPECT_EQ(Register(Com1, 1), 0x00);
  EXPECT_EQ(Register(Com1, 3), 0x1A);
  EXPECT_EQ(Register(Com1, 4), 0x01);
  EXPECT_EQ(line.modemOutputs(), 0x01);  // DTR stays up: no hang-up
  EXPECT_EQ(line.divisor(), 24);
  EXPECT_EQ(GetVector(0x0C), OtherHandler);
  EXPECT_EQ(InPort(0x21), BiosMask);
  for (uint8_t vector : {0x1C, 0x20, 0x21, 0x28}) EXPECT_NE(GetVector(vector), nullptr);
}

TEST_F(ComCloseTest, ClosedPortNeitherReceivesNorSends) {
  SetUpAndOpen();
  ASSERT_EQ(Close(), 0);
  line.Type("late");
  int16_t port = 1, count = -1, status = 99;
  ComRxCount(port, count, status);
  EXPECT_EQ(status, -ComNotOpen);
  EXPECT_EQ(Write("x"), -ComNotOpen);
  EXPECT_TRUE(line.TakeSent().empty());
}

TEST_F(ComCloseTest, CloseTwiceAndCloseOfAPortNeverOpenedSucceed) {
  EXPECT_EQ(Close(2), 0);
  SetUpAndOpen();
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Close(0), -1);
  EXPECT_EQ(Close(3), -1);
}

TEST_F(ComCloseTest, ReopenRestoresTheVectorFoundAtTheFirstOpen) {
  SetVector(0x0C, OtherHandler);
  SetUpAndOpen();
  ASSERT_EQ(Close(), 0);
  ASSERT_EQ(Open(), 0);
  line.Type("again");
  EXPECT_EQ(ReadAll(), "again");
  ASSERT_EQ(Close(), 0);
  EXPECT_EQ(GetVector(0x0C), OtherHandler);
}

TEST_F(ComCloseTest, EachPortHasItsOwnMaskBit) {
  InstallCom2();
  OutPort(0x21, 0xFF);
  SetUpAndOpen(1);
  EXPECT_EQ(InPort(0x21), 0xEF);
  SetUpAndOpen(2);
  EXPECT_EQ(InPort(0x21), 0xE7);
  EXPECT_EQ(Close(1), 0);
  EXPECT_EQ(InPort(0x21), 0xF7);
  EXPECT_EQ(Close(2), 0);
  EXPECT_EQ(InPort(0x21), 0xFF);
}

}  // namespace
