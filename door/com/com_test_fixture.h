// Test fixture of the serial driver: the driver's area as at program load, the
// vectors it takes empty, the 8259 mask as the BIOS leaves it, and a UART with
// a simulated line on COM1 (and one on COM2 on request). Ticks come only from
// RunTimerTick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/com/com.h"
#include "door/com/com_state.h"
#include "door/machine/com_ports.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"
#include "door/machine/simulated_line.h"
#include "door/machine/tick_source.h"

constexpr uint8_t BiosMask = 0xB8;
constexpr uint16_t Com1 = 0x3F8, Com2 = 0x2F8;
constexpr uint8_t DriverVectors[] = {0x0B, 0x0C, 0x1C, 0x20, 0x21, 0x28};

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSourceEnabled(false);
    ComDriverReset();
    for (uint8_t vector : DriverVectors) SetVector(vector, nullptr);
    OutPort(0x21, BiosMask);
    InstallUart(1, &line);
  }

  void TearDown() override {
    for (int16_t port : {1, 2}) {
      int16_t status = 0;
      ComClose(port, status);
      RemoveUart(port);
    }
    for (uint8_t vector : DriverVectors) SetVector(vector, nullptr);
    OutPort(0x21, BiosMask);
    ComDriverReset();
  }

  void InstallCom2() { InstallUart(2, &line2); }

  static int16_t SetBuffers(int16_t port = 1) {
    int16_t status = 99;
    ComSetBuffers(port, status);
    return status;
  }

  static int16_t Open(int16_t port = 1, int16_t speed = 2400, int16_t parity = 0,
                      int16_t stopBits = 1, int16_t dataBits = 8) {
    int16_t status = 99;
    ComOpen(port, speed, parity, stopBits, dataBits, status);
    return status;
  }

  // Rings set up and port opened at 2400 bit/s 8N1; asserts both succeed.
  static void SetUpAndOpen(int16_t port = 1) {
    ASSERT_EQ(SetBuffers(port), 0);
    ASSERT_EQ(Open(port), 0);
  }

  static int16_t Write(const std::string& text, int16_t port = 1) {
    int16_t status = 99;
    ComWrite(port, text, status);
    return status;
  }

  // Everything waiting in the receive ring.
  static std::string ReadAll(int16_t port = 1) {
    std::string buffer(RingAreaSize, ' ');
    int16_t count = 0, status = 99;
    ComRead(port, buffer, count, status);
    EXPECT_EQ(status, 0);
    return buffer.substr(0, count);
  }

  static int16_t RxCount(int16_t port = 1) {
    int16_t count = -1, status = 99;
    ComRxCount(port, count, status);
    EXPECT_EQ(status, 0);
    return count;
  }

  static int16_t Pending(int16_t port = 1) {
    int16_t sent = -1, pending = -1, status = 99;
    ComTxStatus(port, sent, pending, status);
    EXPECT_EQ(status, 0);
    return pending;
  }

  // Bit 7 (carrier) of the driver's modem-status snapshot.
  static int16_t Carrier(int16_t port = 1) {
    int16_t b[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, status = 99;
    ComModemStatus(port, b[7], b[6], b[5], b[4], b[3], b[2], b[1], b[0], status);
    EXPECT_EQ(status, 0);
    return b[7];
  }

  // A UART register read that changes nothing (not for RBR, IIR, LSR or MSR).
  static uint8_t Register(uint16_t base, int offset) { return InPort(base + offset); }

  // The divisor latch, read with DLAB set and LCR put back.
  static uint16_t Divisor(uint16_t base) {
    uint8_t lcr = InPort(base + 3);
    OutPort(base + 3, lcr | 0x80);
    uint16_t divisor = InPort(base) | (InPort(base + 1) << 8);
    OutPort(base + 3, lcr);
    return divisor;
  }

  // Stops the THR-empty interrupt, so the transmitter sends one byte per pass
  // and output stays in the ring (as when that interrupt gets lost).
  static void LoseTransmitterInterrupt(uint16_t base = Com1) { OutPort(base + 1, 0x0D); }

  SimulatedLine line;
  SimulatedLine line2;
};
