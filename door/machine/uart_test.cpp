// The UART model on its own, over a line that records and can refuse: the
// interrupt identification order, bits cleared on read, the divisor latch, the
// OUT2 gate on the interrupt line, overrun, and a refused byte held in THR.
// Every case runs over a line paced like a serial device and over one that
// takes bytes at once (the UART's short way for a THR write): the registers
// must read the same.
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/uart.h"

namespace {

constexpr int TestIrq = 5;  // masked by the BIOS mask, vector 0Dh
constexpr uint8_t BiosMask = 0xB8;

enum { Rbr = 0, Ier = 1, Iir = 2, Lcr = 3, Mcr = 4, Lsr = 5, Msr = 6 };

class FakeLine : public SerialLine {
 public:
  explicit FakeLine(bool atOnce) : atOnce(atOnce) {}
  bool TakesBytesAtOnce() const override { return atOnce; }
  void Attach(UartLineEvents* uart) override { events = uart; }
  bool Send(uint8_t byte) override {
    if (refusing || room == 0) return false;
    if (room > 0) --room;
    sent.push_back(static_cast<char>(byte));
    if (static_cast<int>(sent.size()) == keyAfter) events->LineReceived('k');
    return true;
  }
  void Configure(uint16_t newDivisor, uint8_t newLineControl) override {
    ++configures;
    divisor = newDivisor;
    lineControl = newLineControl;
  }
  void SetModemOutputs(uint8_t mcr) override { outputs = mcr; }
  uint8_t ModemInputs() override { return inputs; }

  const bool atOnce;
  UartLineEvents* events = nullptr;
  bool refusing = false;
  int room = -1;       // bytes it takes before it refuses (-1: all)
  int keyAfter = -1;   // a key reported from inside Send after that many bytes
  std::string sent;
  int configures = 0;
  uint16_t divisor = 0;
  uint8_t lineControl = 0, outputs = 0, inputs = 0xB0;
};

bool RequestRaised() { return InPort(0x20) & (1 << TestIrq); }

// Lets a latched request through to the empty vector, so the next edge shows.
void ClearRequest() {
  OutPort(0x21, BiosMask & ~(1 << TestIrq));
  OutPort(0x21, BiosMask);
}

class UartTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SetVector(0x08 + TestIrq, nullptr);
    OutPort(0x21, BiosMask);
    ClearRequest();
  }
  void TearDown() override { ClearRequest(); }

  FakeLine line{GetParam()};
  Uart uart{&line, TestIrq};
};

INSTANTIATE_TEST_SUITE_P(Lines, UartTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TakingBytesAtOnce" : "Paced";
                         });

TEST_P(UartTest, IdentificationFollowsThePriorityOrder) {
  uart.WriteRegister(Ier, 0x0F);
  EXPECT_EQ(uart.ReadRegister(Iir), 0x02);  // THR empty, raised by enabling it
  EXPECT_EQ(uart.ReadRegister(Iir), 0x01);  // acknowledged by that read

  for (int i = 0; i < Uart::HoldingBytes + 1; ++i) uart.LineReceived('a' + i);  // one overrun
  line.inputs = 0x30;                                                      // carrier drops
  uart.LineModemInputs(0x30);
  uart.WriteRegister(Rbr, 'x');  // THR empty again once the line took it

  EXPECT_EQ(uart.ReadRegister(Iir), 0x06);
  EXPECT_EQ(uart.ReadRegister(Lsr) & 0x03, 0x03);  // overrun and data ready
  EXPECT_EQ(uart.ReadRegister(Lsr) & 0x1E, 0);     // errors cleared by the read
  EXPECT_EQ(uart.ReadRegister(Iir), 0x04);
  std::string received;
  while (uart.ReadRegister(Lsr) & 0x01) received += static_cast<char>(uart.ReadRegister(Rbr));
  EXPECT_EQ(received, "abcdefghijklmnop");
  EXPECT_EQ(uart.ReadRegister(Iir), 0x02);
  EXPECT_EQ(uart.ReadRegister(Iir), 0x00);
  EXPECT_EQ(uart.ReadRegister(Msr), 0x38);  // carrier gone, its change flag set
  EXPECT_EQ(uart.ReadRegister(Msr), 0x30);  // flag cleared by the read
  EXPECT_EQ(uart.ReadRegister(Iir), 0x01);
  EXPECT_EQ(line.sent, "x");
}

// IIR after each event that changes a condition or IER, in order; reading it
// acknowledges a transmitter-empty condition, as the rows expect.
TEST_P(UartTest, IdentificationFollowsEveryChangeOfAConditionOrOfIer) {
  struct Row {
    const char* event;
    std::function<void()> act;
    uint8_t iir;
  };
  const Row rows[] = {
      {"IER on with THR empty", [&] { uart.WriteRegister(Ier, 0x0F); }, 0x02},
      {"nothing since", [] {}, 0x01},
      {"byte refused, held in THR",
       [&] {
         line.refusing = true;
         uart.WriteRegister(Rbr, 'a');
       },
       0x01},
      {"the line takes it",
       [&] {
         line.refusing = false;
         uart.LineTransmitterReady();
       },
       0x02},
      {"a key arrives", [&] { uart.LineReceived('k'); }, 0x04},
      {"IER without received data", [&] { uart.WriteRegister(Ier, 0x0E); }, 0x01},
      {"IER with it again", [&] { uart.WriteRegister(Ier, 0x0F); }, 0x04},
      {"the key read", [&] { uart.ReadRegister(Rbr); }, 0x01},
      {"carrier drops",
       [&] {
         line.inputs = 0x30;
         uart.LineModemInputs(0x30);
       },
       0x00},
      {"IER without modem status", [&] { uart.WriteRegister(Ier, 0x07); }, 0x01},
      {"IER with it again", [&] { uart.WriteRegister(Ier, 0x0F); }, 0x00},
      {"MSR read", [&] { uart.ReadRegister(Msr); }, 0x01},
      {"carrier back at the pin, seen at the next MSR read",
       [&] {
         line.inputs = 0xB0;
         EXPECT_EQ(uart.ReadRegister(Msr), 0xB8);
       },
       0x01},
      {"overrun",
       [&] {
         for (int i = 0; i <= Uart::HoldingBytes; ++i) uart.LineReceived('a' + i);
       },
       0x06},
      {"LSR read", [&] { uart.ReadRegister(Lsr); }, 0x04},
      {"THR written while keys wait", [&] { uart.WriteRegister(Rbr, 'b'); }, 0x04},
      {"keys read",
       [&] {
         for (int i = 0; i < Uart::HoldingBytes; ++i) uart.ReadRegister(Rbr);
       },
       0x02},
      {"THR written, then IER off",
       [&] {
         uart.WriteRegister(Rbr, 'c');
         uart.WriteRegister(Ier, 0x00);
       },
       0x01},
      {"IER on with THR empty again", [&] { uart.WriteRegister(Ier, 0x02); }, 0x02},
  };
  for (const Row& row : rows) {
    row.act();
    EXPECT_EQ(uart.ReadRegister(Iir), row.iir) << row.event;
  }
  EXPECT_EQ(line.sent, "abc");
}

TEST_P(UartTest, ModemChangeFlagsIncludingTheRingsTrailingEdge) {
  struct Row {
    uint8_t from, to, msr;
  };
  const Row rows[] = {
      {0xB0, 0xB0, 0xB0},  // no change
      {0xB0, 0xA0, 0xA1},  // CTS drops
      {0xB0, 0x90, 0x92},  // DSR drops
      {0xB0, 0xF0, 0xF0},  // ring starts: no flag
      {0xF0, 0xB0, 0xB4},  // ring ends: trailing edge
      {0x30, 0xB0, 0xB8},  // carrier comes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.msr);
    line.inputs = row.from;
    uart.ReadRegister(Msr);
    uart.ReadRegister(Msr);
    line.inputs = row.to;  // read straight from the pins, no event needed
    EXPECT_EQ(uart.ReadRegister(Msr), row.msr);
  }
}

TEST_P(UartTest, DivisorLatchAndLineControlReachTheLine) {
  uart.WriteRegister(Lcr, 0x83);
  uart.WriteRegister(Rbr, 0x80);
  uart.WriteRegister(Ier, 0x01);
  EXPECT_EQ(uart.ReadRegister(Rbr), 0x80);
  EXPECT_EQ(uart.ReadRegister(Ier), 0x01);
  uart.WriteRegister(Lcr, 0x1A);
  EXPECT_EQ(line.divisor, 0x0180);
  EXPECT_EQ(line.lineControl, 0x1A);
  EXPECT_EQ(uart.ReadRegister(Ier), 0x00);  // IER again, untouched by the latch
  EXPECT_TRUE(line.sent.empty());           // latch writes are not data

  int before = line.configures;
  uart.WriteRegister(Lcr, 0x9A);  // DLAB alone is no new framing
  uart.WriteRegister(Lcr, 0x1A);
  EXPECT_EQ(line.configures, before);
}

TEST_P(UartTest, InterruptLineNeedsOut2AndRisesOncePerCondition) {
  uart.WriteRegister(Ier, 0x01);
  uart.LineReceived('a');
  EXPECT_FALSE(RequestRaised());
  uart.WriteRegister(Mcr, 0x0B);
  EXPECT_TRUE(RequestRaised());
  EXPECT_EQ(line.outputs, 0x0B);
  ClearRequest();
  uart.LineReceived('b');  // the line is high already: no new edge
  EXPECT_FALSE(RequestRaised());
  uart.ReadRegister(Rbr);
  uart.ReadRegister(Rbr);  // condition gone, line falls
  uart.LineReceived('c');
  EXPECT_TRUE(RequestRaised());
}

TEST_P(UartTest, RefusedByteWaitsInThrUntilTheLineIsReady) {
  line.refusing = true;
  uart.WriteRegister(Rbr, 'a');
  EXPECT_EQ(uart.ReadRegister(Lsr) & 0x60, 0);  // THR and shifter busy
  EXPECT_TRUE(line.sent.empty());
  line.refusing = false;
  uart.LineTransmitterReady();
  EXPECT_EQ(line.sent, "a");
  EXPECT_EQ(uart.ReadRegister(Lsr) & 0x60, 0x60);
  uart.WriteRegister(Rbr, 'b');
  EXPECT_EQ(line.sent, "ab");
  uart.LineTransmitterReady();  // nothing waiting: nothing sent twice
  EXPECT_EQ(line.sent, "ab");
}

TEST_P(UartTest, EmptyReceiverReadsTheLastByteAgain) {
  uart.LineReceived('q');
  EXPECT_EQ(uart.ReadRegister(Rbr), 'q');
  EXPECT_EQ(uart.ReadRegister(Lsr) & 0x01, 0);
  EXPECT_EQ(uart.ReadRegister(Rbr), 'q');
}

}  // namespace

namespace {

TEST_P(UartTest, FullHoldingBufferMakesAServicedLineWaitForRoom) {
  uart.WriteRegister(Ier, 0x01);
  uart.WriteRegister(Mcr, 0x08);
  constexpr int Bytes = Uart::HoldingBytes + 8;
  std::thread caller([&] {
    for (int i = 0; i < Bytes; ++i) uart.LineReceived('A' + i);
  });
  std::string received;
  while (received.size() < static_cast<size_t>(Bytes)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (uart.ReadRegister(Lsr) & 0x02) break;  // overrun: the line did not wait
    if (uart.ReadRegister(Lsr) & 0x01) received += static_cast<char>(uart.ReadRegister(Rbr));
  }
  caller.join();
  EXPECT_EQ(received, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// A line waiting for room is let go as soon as the driver stops servicing the
// receiver (ComClose clears IER, then MCR), not when its wait runs out: its byte
// is lost as an overrun before the driver reads the buffer again. The driver's
// read comes well inside the line's wait; a line still waiting then would take
// the room it made and keep the byte.
TEST_P(UartTest, SwitchingTheReceiverOffReleasesALineWaitingForRoom) {
  struct Row {
    int offset;
    uint8_t value;
  };
  const Row rows[] = {{Ier, 0x00}, {Mcr, 0x03}};  // received-data interrupt off; OUT2 off
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    Uart serviced{&line, TestIrq};
    serviced.WriteRegister(Ier, 0x01);
    serviced.WriteRegister(Mcr, 0x0B);
    for (int i = 0; i < Uart::HoldingBytes; ++i) serviced.LineReceived('a' + i);
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::thread caller([&] {
      serviced.LineReceived('!');  // the buffer is full: waits for room
      std::lock_guard<std::mutex> lock(mutex);
      returned = true;
      changed.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!serviced.LineWaitingForRoom() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    EXPECT_TRUE(serviced.LineWaitingForRoom());  // else the switch-off would test nothing
    serviced.WriteRegister(row.offset, row.value);
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return returned; });
    }
    EXPECT_EQ(serviced.ReadRegister(Rbr), 'a');  // room now
    caller.join();
    EXPECT_EQ(serviced.ReadRegister(Lsr) & 0x02, 0x02) << "the line kept waiting after the switch-off";
    ClearRequest();
  }
}

// The driver's service pass over a text, with interrupts off as the pass has
// them: MSR, LSR, a THR write while THR is empty and bytes are left (a run
// where asRun and the UART takes one), RBR while data is ready, until IIR shows
// nothing. The THR writes made (a run counts as the writes it stands for), and
// the keys read.
struct PassResult {
  size_t written = 0;
  std::string keys;
  size_t runs = 0;  // THR runs the UART took
};

PassResult ServiceText(Uart& uart, const std::string& text, bool asRun) {
  PassResult result;
  InterruptsOff off;
  do {
    uart.ReadRegister(Msr);
    const uint8_t lsr = uart.ReadRegister(Lsr);
    if ((lsr & 0x20) && result.written < text.size()) {
      const auto* rest = reinterpret_cast<const uint8_t*>(text.data()) + result.written;
      const size_t left = text.size() - result.written;
      const size_t run = asRun ? uart.WriteRun(Rbr, rest, left) : 0;
      if (run > 0) {
        result.written += run;
        ++result.runs;
      } else {
        uart.WriteRegister(Rbr, rest[0]);
        ++result.written;
      }
    }
    if (lsr & 0x01) result.keys.push_back(static_cast<char>(uart.ReadRegister(Rbr)));
  } while (!(uart.ReadRegister(Iir) & 0x01));
  return result;
}

// What the driver could read afterwards, in order (the IIR read acknowledges a
// THR-empty condition), whether the interrupt request stands, and IIR once a
// key has come and been read (a condition left unacknowledged shows there).
std::string RegisterView(Uart& uart) {
  char view[80];
  const int lsr = uart.ReadRegister(Lsr), msr = uart.ReadRegister(Msr);
  const int iir = uart.ReadRegister(Iir), iirAgain = uart.ReadRegister(Iir);
  const bool request = RequestRaised();
  uart.LineReceived('z');
  uart.ReadRegister(Rbr);
  std::snprintf(view, sizeof view, "LSR %02X MSR %02X IIR %02X %02X request %d, after a key %02X",
                lsr, msr, iir, iirAgain, request ? 1 : 0, uart.ReadRegister(Iir));
  return view;
}

// A run of THR writes handed to the line at once leaves the line, the ring's
// count and every register as the writes one by one with the pass's reads
// between them; where the outcome is not fixed the UART takes no run.
TEST_P(UartTest, ARunOfThrWritesReadsAsTheWritesOneByOne) {
  struct Row {
    const char* name;
    std::string text;
    uint8_t ier;
    int room;      // the line's room (-1: all)
    int keyAfter;  // a key reported by the line during its Send of that byte
    bool keyFirst; // a key waits in the UART before the pass
    bool run;      // a run is taken on a line that takes bytes at once
  };
  const Row rows[] = {
      {"taken whole", "abcdef", 0x0F, -1, -1, false, true},
      {"refused in the middle", "abcdef", 0x0F, 2, -1, false, true},
      {"refused at its first byte", "abc", 0x0F, 0, -1, false, true},
      {"a key reported in the middle", "abcdef", 0x0F, -1, 3, false, true},
      {"a key waiting before it: the rest a run once it is read", "abc", 0x0F, -1, -1, true, true},
      {"THR-empty interrupt off: one byte per pass", "abc", 0x0D, -1, -1, false, false},
  };
  for (const Row& row : rows) {
    std::string views[2], sent[2], afterReady[2];
    PassResult passes[2];
    for (int asRun = 0; asRun < 2; ++asRun) {
      FakeLine fake{GetParam()};
      Uart tested{&fake, TestIrq};
      fake.Attach(&tested);
      tested.WriteRegister(Mcr, McrOut2);
      tested.WriteRegister(Ier, row.ier);
      tested.ReadRegister(Iir);  // the THR-empty condition of enabling it, acknowledged
      if (row.keyFirst) tested.LineReceived('k');
      ClearRequest();
      fake.room = row.room;
      fake.keyAfter = row.keyAfter;
      passes[asRun] = ServiceText(tested, row.text, asRun == 1);
      sent[asRun] = fake.sent;
      views[asRun] = RegisterView(tested);
      fake.room = -1;
      tested.LineTransmitterReady();  // a byte held in THR goes now
      afterReady[asRun] = fake.sent + " / " + RegisterView(tested);
      ClearRequest();
    }
    EXPECT_EQ(passes[1].written, passes[0].written) << row.name;
    EXPECT_EQ(passes[1].keys, passes[0].keys) << row.name;
    EXPECT_EQ(sent[1], sent[0]) << row.name;
    EXPECT_EQ(views[1], views[0]) << row.name;
    EXPECT_EQ(afterReady[1], afterReady[0]) << row.name;
    EXPECT_EQ(passes[1].runs, GetParam() && row.run ? 1u : 0u) << row.name;
  }
}

}  // namespace
