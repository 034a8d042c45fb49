// The UART register traffic of a write: which registers the service pass reads
// and writes, in which order, for texts sent to a transmitter that empties at
// once. Recorded on the bus between the driver and a UART, over a line that
// takes bytes at once and over one paced like a serial device. On the first,
// the bytes after the first go as one run of THR writes, which the UART
// stands for as that many steps of the pass.
#include <string>
#include <utility>

#include "door/com/com_test_fixture.h"
#include "door/machine/interrupts.h"
#include "door/machine/uart.h"

namespace {

class PacedLine : public SimulatedLine {
 public:
  bool TakesBytesAtOnce() const override { return false; }
};

// Sits on COM1's block of the bus and hands every access on to its UART,
// noting it as "MSR", "LSR", "THR" and so on.
class RecordingPort : public PortDevice {
 public:
  explicit RecordingPort(Uart* uart) : uart_(uart) {}
  uint8_t ReadRegister(int offset) override {
    static const char* const names[8] = {"RBR", "IER", "IIR", "LCR", "MCR", "LSR", "MSR", "SCR"};
    Note(names[offset]);
    return uart_->ReadRegister(offset);
  }
  void WriteRegister(int offset, uint8_t value) override {
    static const char* const names[8] = {"THR", "IER>", "FCR", "LCR>", "MCR>", "LSR>", "MSR>", "SCR>"};
    Note(names[offset]);
    uart_->WriteRegister(offset, value);
  }
  // A run of THR writes the UART took at once, noted as "THR*n".
  size_t WriteRun(int offset, const uint8_t* bytes, size_t count) override {
    const size_t written = uart_->WriteRun(offset, bytes, count);
    if (written > 0) Note(("THR*" + std::to_string(written)).c_str());
    return written;
  }
  std::string Take() { return std::exchange(log_, std::string()); }

 private:
  void Note(const char* name) {
    if (!log_.empty()) log_ += ' ';
    log_ += name;
  }
  Uart* uart_;
  std::string log_;
};

class ComRegisterPassTest : public ComTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    MapPortDevice(Com1, &recorder);
    used.Attach(&uart);
  }

  SimulatedLine& used = GetParam() ? line : paced;
  PacedLine paced;
  Uart uart{&used, 4};
  RecordingPort recorder{&uart};
};

INSTANTIATE_TEST_SUITE_P(Lines, ComRegisterPassTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TakingBytesAtOnce" : "Paced";
                         });

TEST_P(ComRegisterPassTest, EachByteIsModemLineThenHoldingRegisterThenIdentification) {
  SetUpAndOpen();
  struct Case {
    std::string text;
    const char* paced;
    const char* atOnce;
  };
  const Case cases[] = {
      {"A", "MSR LSR THR IIR MSR LSR IIR", "MSR LSR THR IIR MSR LSR IIR"},
      {"AB", "MSR LSR THR IIR MSR LSR THR IIR MSR LSR IIR", "MSR LSR THR*2 IIR MSR LSR IIR"},
      {"xyz", "MSR LSR THR IIR MSR LSR THR IIR MSR LSR THR IIR MSR LSR IIR",
       "MSR LSR THR*3 IIR MSR LSR IIR"},
  };
  for (const Case& c : cases) {
    recorder.Take();
    EXPECT_EQ(Write(c.text), 0);
    EXPECT_EQ(recorder.Take(), GetParam() ? c.atOnce : c.paced) << c.text;
    EXPECT_EQ(used.TakeSent(), c.text);
    EXPECT_EQ(Pending(), 0);
  }
}

// A key that came while the task wrote is taken in the same pass, after the
// byte sent beside it; the rest of a longer text follows as on a quiet line.
TEST_P(ComRegisterPassTest, KeyWaitingDuringAWriteIsReadInTheSamePass) {
  SetUpAndOpen();
  used.HoldInterrupts(true);
  used.Type("k");
  used.HoldInterrupts(false);  // the port's interrupt takes it
  ASSERT_EQ(ReadAll(), "k");
  recorder.Take();

  struct Case {
    std::string text;
    const char* paced;
    const char* atOnce;
  };
  const Case cases[] = {
      {"A", "MSR LSR THR RBR IIR MSR LSR IIR", "MSR LSR THR RBR IIR MSR LSR IIR"},
      {"ABC", "MSR LSR THR RBR IIR MSR LSR THR IIR MSR LSR THR IIR MSR LSR IIR",
       "MSR LSR THR RBR IIR MSR LSR THR*2 IIR MSR LSR IIR"},
  };
  for (const Case& c : cases) {
    used.HoldInterrupts(true);
    used.Type("q");
    {
      InterruptsOff off;  // the key lands in the UART while the task holds interrupts
      used.HoldInterrupts(false);
      recorder.Take();
      EXPECT_EQ(Write(c.text), 0);
    }
    EXPECT_EQ(recorder.Take(), GetParam() ? c.atOnce : c.paced) << c.text;
    EXPECT_EQ(used.TakeSent(), c.text);
    EXPECT_EQ(ReadAll(), "q");
  }
}

}  // namespace
