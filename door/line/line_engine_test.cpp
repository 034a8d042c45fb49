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
  bool byTask = false;  // written by the task at its halt, not by the I/O side
  bool operator==(const Write&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Write& write) {
  return out << "{" << write.at << " ms, \"" << write.bytes << "\"" << (write.byTask ? ", task" : "")
             << "}";
}

// The I/O side as HostLine runs it, with a descriptor that takes `room` bytes
// before it is full, and the task's side of the lease. Either side using the
// descriptor while the other may is a failure.
class Simulation {
 public:
  explicit Simulation(std::optional<LineEngine::Clock::duration> modemPoll = std::nullopt,
                      bool lendable = false)
      : engine(kCapacity, kLineUp, modemPoll, lendable) {
    engine.Attached(true);
    RunIo();
  }

  // The UART sends text a byte at a time; refused bytes are counted.
  void Send(const std::string& text) {
    for (char c : text) {
      const uint8_t byte = static_cast<uint8_t>(c);
      Wake wake;
      if (!engine.Send(&byte, 1, wake, now)) ++refused;
      Deliver(wake);
    }
  }
  // The task halts to wait: it writes when told, and polls the descriptor when lent.
  void Halt() {
    const LineEngine::Halt halt = engine.TaskHalting();
    if (halt.write) TaskWrite();
    Deliver(halt.wake);
    taskPolls = halt.lent && engine.Lent();
  }
  // The task's wait ended.
  void Resume() {
    engine.TaskResumed();
    taskPolls = false;
  }
  // The task, lent the line, read keys in its wait and runs on.
  void TaskKeys() {
    ASSERT_TRUE(taskPolls) << "the task reads only a descriptor it was lent";
    Resume();
    engine.KeysArrived(now);
  }
  void Tick() { Deliver(engine.Tick()); }
  // The filters hold a cut letter, or let it go.
  void Held(bool held) { Deliver(engine.InputHeld(held)); }
  void Work() { Deliver(engine.LineWork()); }
  void WorkDone() {
    engine.LineWorkDone();
    RunIo();
  }
  void Detach() { Deliver(engine.Attached(false)); }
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
  // The task's read under the lease found the line gone.
  void TaskHangup() {
    const LineEngine::Outcome outcome = engine.LineLost();
    Report(outcome);
    Deliver(outcome.wake);
  }
  void Close(std::chrono::milliseconds within) {
    Deliver(engine.Stop(now + within));
  }
  long Ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count(); }
  // Whether a key the caller types now would be read.
  bool ReadsInput() const { return (step.kind == Step::Poll && step.readInput) || taskPolls; }

  LineEngine engine;
  LineEngine::Time start{}, now{};
  Step step;
  size_t room = SIZE_MAX;
  int failNext = 0;  // the next write fails with this error (0: none)
  uint8_t pins = kLineUp;  // the modem lines as the device shows them
  std::vector<Write> writes;
  int refused = 0, ready = 0, inputChanges = 0, drains = 0;
  bool taskPolls = false;  // the task's wait polls the descriptor
  bool handedOver = false;  // the I/O side told the task the line is its own

 private:
  void Deliver(Wake wake) {
    if ((wake == Wake::Event && step.kind == Step::Poll) ||
        (wake == Wake::Signal && (step.kind == Step::AwaitTask || step.kind == Step::Lend)))
      RunIo();
  }
  // What the task's halt writes, with the I/O side asleep.
  void TaskWrite() {
    ASSERT_TRUE(step.kind == Step::Lend || step.kind == Step::AwaitTask)
        << "the task writes only while the I/O side sleeps";
    Offer(true);
  }
  // Peek's bytes, as far as the descriptor takes them.
  void Offer(bool byTask) {
    iovec spans[2];
    const int count = engine.Peek(spans);
    std::string offered;
    for (int i = 0; i < count; ++i)
      offered.append(static_cast<const char*>(spans[i].iov_base), spans[i].iov_len);
    const size_t taken = std::min(room, offered.size());
    room -= taken;
    if (taken > 0) writes.push_back({Ms(), offered.substr(0, taken), byTask});
    const LineEngine::Outcome outcome = taken > 0 ? engine.Wrote(static_cast<ssize_t>(taken), 0, now)
                                                  : engine.Wrote(-1, EAGAIN, now);
    Report(outcome);
    if (byTask) Deliver(outcome.wake);
  }
  // After each step a device's I/O side reads the modem lines when they are due.
  void RunIo() {
    for (;;) {
      step = engine.Next(now);
      if (step.kind == Step::Lend) {
        handedOver = handedOver || step.handOver;
        return;
      }
      EXPECT_FALSE(taskPolls) << "the I/O side took the line back while the task polls it";
      if (step.kind == Step::Poll && step.readInput) taskPolls = false;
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
      Offer(false);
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

// The lease: a line lent to the task's wait, and each event that gives it back
// to the I/O side, which then writes what the task left. Every row's script
// starts at the prompt (the task has halted and been lent the line) and
// ends with what was written, by whom, and whether the task holds the line.
TEST(LineEngineTest, TheWaitingTaskIsLentTheLineUntilAnEventGivesItBack) {
  const std::string chunk = Pattern(20);
  struct Row {
    const char* what;
    void (*script)(Simulation&, const std::string&);
    std::vector<Write> writes;
    bool lentAtEnd;
  };
  const Row rows[] = {
      {"a key read by the task: its echo is written by the task at the next halt",
       [](Simulation& s, const std::string&) {
         s.Advance(5ms);
         s.TaskKeys();
         s.Send("x");
         s.Halt();
       },
       {{5, "x", true}}, true},
      {"a chunk sent while the task runs: the I/O side writes it, and the rest at the halt",
       [](Simulation& s, const std::string& chunk) {
         s.TaskKeys();
         s.Send(chunk);
         s.Advance(1ms);
         s.Halt();
       },
       {{0, Pattern(16)}, {1, chunk.substr(16)}}, true},
      {"output past the gather time while the task runs: the I/O side writes it then",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.Send("ab");
         s.Advance(1ms);
         s.Send("c");
         s.Advance(1ms);
         s.Send("d");
       },
       {{Ms(LineEngine::GatherTime), "abcd"}}, false},
      {"a task that runs two ticks without halting: the I/O side writes what it left",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.Send("ab");
         s.Advance(55ms);
         s.Tick();
         s.Advance(55ms);
         s.Tick();
       },
       {{110, "ab"}}, false},
      {"ticks while the task waits keep the lease",
       [](Simulation& s, const std::string&) {
         for (int i = 0; i < 3; ++i) {
           s.Advance(55ms);
           s.Tick();
         }
       },
       {}, true},
      {"a short write at the halt: the I/O side waits for room and writes the rest",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.Send("abcdef");
         s.room = 3;
         s.Halt();
         s.Advance(1ms);
         s.Room(SIZE_MAX);
       },
       {{0, "abc", true}, {1, "def"}}, false},
      {"input the filters hold: the I/O side times it; lent again at the halt after",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.Held(true);
         EXPECT_FALSE(s.engine.Lent());
         s.Halt();
         EXPECT_FALSE(s.engine.Lent()) << "not while held";
         s.Resume();
         s.Held(false);
         s.Halt();
       },
       {}, true},
      {"closing: the I/O side writes what is queued",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.Send("bye");
         s.Close(500ms);
       },
       {{0, "bye"}}, false},
      {"a hang-up the task reads: the line is not lent again",
       [](Simulation& s, const std::string&) {
         s.TaskKeys();
         s.TaskHangup();
         s.Halt();
       },
       {}, false},
      {"line work (the settings put back): the I/O side does it first",
       [](Simulation& s, const std::string&) {
         s.Resume();
         s.Work();
         s.Halt();
         EXPECT_FALSE(s.engine.Lent()) << "not before the work is done";
         s.Resume();
         s.WorkDone();
         s.Halt();
       },
       {}, true},
      {"the UART let go: its keys stay in the descriptor",
       [](Simulation& s, const std::string&) {
         s.Resume();
         s.Detach();
         s.Halt();
       },
       {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Simulation s(std::nullopt, true);
    s.Halt();
    ASSERT_TRUE(s.engine.Lent());
    ASSERT_TRUE(s.handedOver) << "the task, already in its wait, is told";
    s.Resume();  // that ends its wait, and it waits again
    s.Halt();
    ASSERT_TRUE(s.taskPolls);
    row.script(s, chunk);
    EXPECT_EQ(s.writes, row.writes);
    EXPECT_EQ(s.engine.Lent(), row.lentAtEnd);
    EXPECT_EQ(s.refused, 0);
    if (!row.lentAtEnd && !s.engine.Down() && s.step.kind != Step::Stop) {
      EXPECT_TRUE(s.ReadsInput()) << "the I/O side reads the keys again";
    }
  }
}

// How the line is lent: at once when the I/O side sleeps awaiting the task
// (which then writes its answer itself), after the I/O side has written what
// was due when it polls; and never on a serial device.
TEST(LineEngineTest, HowTheLineIsLent) {
  Simulation awaiting(std::nullopt, true);
  awaiting.Keys();
  awaiting.Send("x");
  awaiting.Halt();
  EXPECT_TRUE(awaiting.engine.Lent());
  EXPECT_TRUE(awaiting.taskPolls) << "lent at this halt, with no wake";
  EXPECT_EQ(awaiting.writes, (std::vector<Write>{{0, "x", true}}));
  awaiting.Advance(LineEngine::AnswerWait);
  EXPECT_EQ(awaiting.step.kind, Step::Lend);
  EXPECT_FALSE(awaiting.handedOver) << "the task has it already";

  Simulation polling(std::nullopt, true);
  polling.Send("menu");
  polling.Halt();
  EXPECT_EQ(polling.writes, (std::vector<Write>{{0, "menu"}})) << "the I/O side writes first";
  EXPECT_TRUE(polling.engine.Lent());
  EXPECT_TRUE(polling.handedOver);
  EXPECT_FALSE(polling.taskPolls) << "this wait began before the line was the task's";
  polling.Resume();
  polling.Halt();
  EXPECT_TRUE(polling.taskPolls);

  Simulation device(std::nullopt, false);
  device.Keys();
  device.Send("x");
  device.Halt();
  EXPECT_FALSE(device.engine.Lent());
  EXPECT_FALSE(device.taskPolls);
  EXPECT_EQ(device.writes, (std::vector<Write>{{0, "x"}}));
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
