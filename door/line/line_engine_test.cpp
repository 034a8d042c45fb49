// The host line's policy without threads or descriptors: scripts of events on
// a clock of the test's own, run against an I/O side that does what the
// engine says and sleeps until a wake of the kind it waits for, or its
// deadline. What is checked is what the caller would see: which bytes are
// written, in how many writes and when, what the UART hears, and when the
// caller's next key would be read.
#include "door/line/line_engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Step = LineEngine::Step;
using Wake = LineEngine::Wake;

constexpr size_t kCapacity = 64;  // a chunk is 16
constexpr uint8_t kLineUp = 0xB0;

struct Write {
  long at;  // milliseconds on the test's clock
  std::string bytes;
  bool operator==(const Write&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Write& write) {
  return out << "{" << write.at << " ms, \"" << write.bytes << "\"}";
}

// The I/O side as HostLine runs it, with a descriptor that takes `room` bytes
// before it is full.
class Simulation {
 public:
  explicit Simulation(std::optional<LineEngine::Clock::duration> modemPoll = std::nullopt)
      : engine(kCapacity, kLineUp, modemPoll) {
    RunIo();
  }

  // The UART sends text a byte at a time; refused bytes are counted.
  void Send(const std::string& text) {
    for (char c : text) {
      const uint8_t byte = static_cast<uint8_t>(c);
      Wake wake;
      if (!engine.Send(&byte, 1, wake)) ++refused;
      Deliver(wake);
    }
  }
  void Halt() { Deliver(engine.TaskHalting().wake); }
  // The I/O side read keys: it marks them and goes on to its next step.
  void Keys() {
    ASSERT_TRUE(step.kind == Step::Poll && step.readInput) << "keys are read only while polled for";
    engine.KeysArrived(now);
    RunIo();
  }
  // The I/O side read the peer's telnet requests and queues the answers.
  void Replies(const std::string& bytes) {
    engine.QueueReplies(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    RunIo();
  }
  void Advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    while (step.deadline && *step.deadline <= until && step.kind != Step::Stop) {
      now = std::max(now, *step.deadline);
      RunIo();
    }
    now = until;
  }
  // The descriptor takes bytes again (the caller read).
  void Room(size_t bytes) {
    room = bytes;
    if (step.kind == Step::Poll && step.writable) {
      engine.Writable();
      RunIo();
    }
  }
  // The I/O side found the line gone, and goes on to its next step.
  void Hangup() {
    Report(engine.LineLost());
    RunIo();
  }
  void Close(std::chrono::milliseconds within) {
    Deliver(engine.Stop(now + within));
  }
  long Ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count(); }
  // Whether a key the caller types now would be read.
  bool ReadsInput() const { return step.kind == Step::Poll && step.readInput; }

  LineEngine engine;
  LineEngine::Time start{}, now{};
  Step step;
  size_t room = SIZE_MAX;
  int failNext = 0;  // the next write fails with this error (0: none)
  uint8_t pins = kLineUp;  // the modem lines as the device shows them
  std::vector<Write> writes;
  int refused = 0, ready = 0, inputChanges = 0, drains = 0;

 private:
  void Deliver(Wake wake) {
    if ((wake == Wake::Event && step.kind == Step::Poll) ||
        (wake == Wake::Signal && step.kind == Step::AwaitTask))
      RunIo();
  }
  // After each step a device's I/O side reads the modem lines when they are due.
  void RunIo() {
    for (;;) {
      step = engine.Next(now);
      if (engine.ModemLinesDue(now)) {
        Report(engine.ModemLines(pins, now));
        continue;
      }
      if (step.kind != Step::Write) return;
      if (failNext) {
        const int error = failNext;
        failNext = 0;
        Report(engine.Wrote(-1, error, now));
        continue;
      }
      iovec spans[2];
      const int count = engine.Peek(spans);
      std::string offered;
      for (int i = 0; i < count; ++i)
        offered.append(static_cast<const char*>(spans[i].iov_base), spans[i].iov_len);
      const size_t taken = std::min(room, offered.size());
      room -= taken;
      if (taken > 0) writes.push_back({Ms(), offered.substr(0, taken)});
      Report(taken > 0 ? engine.Wrote(static_cast<ssize_t>(taken), 0, now)
                       : engine.Wrote(-1, EAGAIN, now));
    }
  }
  void Report(const LineEngine::Outcome& outcome) {
    ready += outcome.transmitterReady;
    inputChanges += outcome.inputsChanged;
    drains += outcome.drained;
  }
};

// Milliseconds on the test's clock.
constexpr long Ms(LineEngine::Clock::duration duration) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

std::string Pattern(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// When and in how many writes output reaches the caller.
TEST(LineEngineTest, OutputGathersIntoFewWritesAndNeverWaitsLong) {
  const std::string redraw = Pattern(12), chunk = Pattern(20);
  struct Row {
    const char* what;
    void (*script)(Simulation&, const std::string&, const std::string&);
    std::vector<Write> writes;
  };
  const Row rows[] = {
      {"a key's echo leaves at the task's halt",
       [](Simulation& s, const std::string&, const std::string&) {
         s.Keys();
         s.Send("x");
         s.Halt();
       },
       {{0, "x"}}},
      {"a redraw after a key leaves in one write at the halt",
       [](Simulation& s, const std::string& redraw, const std::string&) {
         s.Keys();
         s.Advance(1ms);
         s.Send(redraw);
         s.Halt();
       },
       {{1, redraw}}},
      {"output with no key before it and a halt after it",
       [](Simulation& s, const std::string& redraw, const std::string&) {
         s.Send(redraw);
         s.Halt();
       },
       {{0, redraw}}},
      {"a task that computes on without halting: written after the gathering",
       [](Simulation& s, const std::string&, const std::string&) {
         s.Send("abc");
         s.Advance(1ms);
         s.Send("d");
         s.Advance(5ms);
       },
       {{Ms(LineEngine::GatherTime), "abcd"}}},
      {"the same after a key: after the wait for the answer and the gathering",
       [](Simulation& s, const std::string&, const std::string&) {
         s.Keys();
         s.Send("abc");
         s.Advance(30ms);
       },
       {{Ms(LineEngine::AnswerWait + LineEngine::GatherTime), "abc"}}},
      {"a chunk leaves at once, the rest at the halt",
       [](Simulation& s, const std::string&, const std::string& chunk) {
         s.Send(chunk);
         s.Advance(1ms);
         s.Halt();
       },
       {{0, chunk.substr(0, 16)}, {1, chunk.substr(16)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Simulation s;
    row.script(s, redraw, chunk);
    EXPECT_EQ(s.writes, row.writes);
    EXPECT_EQ(s.refused, 0);
  }
}

// When a key the caller types next is read: at once after the answer, after a
// key that has none, and a little later when the task neither answers nor halts.
TEST(LineEngineTest, TheNextKeyIsReadOnceTheTaskHasAnsweredOrGivenUp) {
  Simulation answered;
  answered.Keys();
  EXPECT_FALSE(answered.ReadsInput()) << "the answer is awaited";
  answered.Send("x");
  answered.Halt();
  EXPECT_TRUE(answered.ReadsInput());

  Simulation silent;
  silent.Keys();
  silent.Halt();  // nothing to say to that key
  EXPECT_TRUE(silent.ReadsInput());
  EXPECT_TRUE(silent.writes.empty());

  Simulation busy;
  busy.Keys();
  busy.Advance(LineEngine::AnswerWait - 1ms);
  EXPECT_FALSE(busy.ReadsInput());
  busy.Advance(1ms);
  EXPECT_TRUE(busy.ReadsInput());
}

// A caller who stops reading fills the line: the UART is refused, and told when
// there is room, once; everything it was allowed to send arrives in order.
TEST(LineEngineTest, AFullLineRefusesUntilTheCallerReadsAndLosesNothing) {
  Simulation s;
  s.room = 10;
  const std::string text = Pattern(kCapacity + 20);
  s.Send(text);
  s.Halt();
  EXPECT_EQ(s.refused, 10) << "the descriptor took 10, the ring holds 64";
  EXPECT_EQ(s.ready, 0);
  s.Room(SIZE_MAX);
  EXPECT_EQ(s.ready, 1);
  std::string out;
  for (const Write& write : s.writes) out += write.bytes;
  EXPECT_EQ(out, text.substr(0, 10 + kCapacity));
  s.Send("!");
  s.Halt();
  EXPECT_EQ(s.writes.back().bytes, "!");
}

// A hang-up: carrier and the other inputs drop once, a refused UART is let go,
// queued bytes are lost and later ones go nowhere, and the input is no longer read.
TEST(LineEngineTest, AHangupDropsTheInputsOnceAndSwallowsOutput) {
  Simulation s;
  s.room = 0;
  s.Send(Pattern(kCapacity + 1));
  EXPECT_EQ(s.refused, 1);
  s.Hangup();
  EXPECT_EQ(s.engine.Inputs(), 0);
  EXPECT_EQ(s.inputChanges, 1);
  EXPECT_EQ(s.ready, 1);
  EXPECT_EQ(s.drains, 1);
  s.Hangup();
  EXPECT_EQ(s.inputChanges, 1) << "reported once";
  s.room = SIZE_MAX;
  s.Send("after");
  s.Halt();
  s.Advance(10ms);
  EXPECT_TRUE(s.writes.empty());
  EXPECT_EQ(s.refused, 1);
  EXPECT_FALSE(s.ReadsInput());
}

// A write that fails for good (the peer is gone) drops the line as a hang-up
// does: the carrier and the other inputs drop, nothing more is written and the
// input is no longer read. One that fails for now loses nothing.
TEST(LineEngineTest, AHardWriteErrorDropsTheLineAndASoftOneLosesNothing) {
  const struct {
    const char* what;
    int error;
    bool lost;
  } rows[] = {
      {"EPIPE: the peer closed", EPIPE, true},
      {"EIO: the terminal is gone", EIO, true},
      {"EAGAIN: no room yet", EAGAIN, false},
      {"EINTR: a signal came", EINTR, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Simulation s;
    s.failNext = row.error;
    s.Send("abc");
    s.Halt();
    s.Room(SIZE_MAX);  // the descriptor reports room, as poll would after EAGAIN
    s.Send("def");
    s.Halt();
    const std::vector<Write> delivered = {{0, "abc"}, {0, "def"}};
    EXPECT_EQ(s.writes, row.lost ? std::vector<Write>{} : delivered);
    EXPECT_EQ(s.engine.Inputs(), row.lost ? 0 : kLineUp);
    EXPECT_EQ(s.inputChanges, row.lost ? 1 : 0);
    EXPECT_EQ(s.ReadsInput(), !row.lost);
    EXPECT_EQ(s.refused, 0);
  }
}

// Closing writes what is queued, but waits no longer than it was given for a
// caller who does not read.
TEST(LineEngineTest, ClosingWritesWhatIsQueuedWithinItsTime) {
  Simulation reading;
  reading.Send("bye");
  reading.Close(500ms);
  EXPECT_EQ(reading.writes, (std::vector<Write>{{0, "bye"}}));
  EXPECT_EQ(reading.step.kind, Step::Stop);

  Simulation stalled;
  stalled.room = 0;
  stalled.Send("bye");
  stalled.Close(500ms);
  EXPECT_NE(stalled.step.kind, Step::Stop);
  stalled.Advance(499ms);
  EXPECT_NE(stalled.step.kind, Step::Stop);
  stalled.Advance(1ms);
  EXPECT_EQ(stalled.step.kind, Step::Stop);
  EXPECT_TRUE(stalled.writes.empty());
}

// The line's own answers to the peer (telnet) leave without waiting for the
// task, and one that does not fit whole is dropped whole.
TEST(LineEngineTest, RepliesLeaveAtOnceAndWhole) {
  Simulation s;
  const std::string reply = "\xFF\xFC\x05";
  s.Replies(reply);
  EXPECT_EQ(s.writes, (std::vector<Write>{{0, reply}}));

  Simulation full;
  full.room = 0;
  full.Send(Pattern(kCapacity - 2));
  full.Replies(reply);
  EXPECT_EQ(full.engine.Queued(), kCapacity - 2);
  full.Room(SIZE_MAX);
  full.Halt();
  ASSERT_FALSE(full.writes.empty());
  EXPECT_EQ(full.writes.back().bytes.find('\xFF'), std::string::npos);
}

// A serial device's modem lines are read at their interval; a change is
// reported once, and nothing when they stay.
TEST(LineEngineTest, ModemLinesAreReadAtTheirIntervalAndChangesReportedOnce) {
  Simulation s(100ms);
  ASSERT_TRUE(s.step.deadline);
  EXPECT_EQ(*s.step.deadline, s.now + 100ms) << "the I/O side wakes to read them";
  const struct {
    uint8_t pins;
    std::chrono::milliseconds after;
    int changes;
  } rows[] = {
      {kLineUp, 100ms, 0}, {0x30, 50ms, 0},  // dropped, not read yet
      {0x30, 50ms, 1},     {0x30, 300ms, 1}, {kLineUp, 100ms, 2},
  };
  for (const auto& row : rows) {
    s.pins = row.pins;
    s.Advance(row.after);
    EXPECT_EQ(s.inputChanges, row.changes) << s.Ms() << " ms";
  }
  EXPECT_EQ(s.engine.Inputs(), kLineUp);
}

}  // namespace
