// A host line's policy: gathering, writing, waking and carrier (see line_engine.h).
#include "door/line/line_engine.h"

#include <cerrno>

LineEngine::LineEngine(size_t capacity, uint8_t inputs, std::optional<Clock::duration> modemPoll,
                       bool lendable)
    : outgoing_(capacity),
      chunk_(capacity / 4),
      modemPoll_(modemPoll),
      inputs_(inputs),
      lendable_(lendable) {}

bool LineEngine::Lendable() const {
  return lendable_ && attached_ && !down_ && !stopBy_ && !blocked_ && !inputHeld_ && !workAsked_;
}

LineEngine::Wake LineEngine::Attached(bool uart) {
  attached_ = uart;
  if (lease_ == Lease::Wanted && !uart) lease_ = Lease::None;
  const Wake back = uart ? Wake::None : GiveBack();
  return back != Wake::None ? back : WakeIo();
}

LineEngine::Wake LineEngine::GiveBack() {
  if (lease_ != Lease::Task) return Wake::None;
  lease_ = Lease::None;
  return WakeIo();
}

LineEngine::Wake LineEngine::WakeIo() {
  if (io_ == Io::Busy || wakePosted_) return Wake::None;
  wakePosted_ = true;
  return io_ == Io::Polling ? Wake::Event : Wake::Signal;
}

// The first byte of a burst wakes a polling I/O side, which then times the
// gathering (one waiting for the task's answer looks again at its halt or
// its deadline); a chunk gathered wakes it to write at once.
// Under the lease the task writes at its halt, unless it runs on past a chunk
// or the gather time: then the I/O side takes the line back to write.
bool LineEngine::Send(const uint8_t* bytes, size_t count, Wake& wake, Time now) {
  wake = Wake::None;
  if (down_) return true;  // no one is there; the byte goes nowhere, as on a dead line
  if (outgoing_.Room() < count) {
    refused_ = true;
    wake = GiveBack();
    return false;
  }
  const size_t before = outgoing_.Size();
  outgoing_.Push(bytes, count);
  if (lease_ == Lease::Task) {
    if (before == 0) gatherStart_ = now;
    if (outgoing_.Size() >= chunk_ || now - *gatherStart_ >= GatherTime) wake = GiveBack();
    return true;
  }
  if (before < chunk_ && before + count >= chunk_)
    wake = WakeIo();
  else if (before == 0 && io_ == Io::Polling)
    wake = WakeIo();
  return true;
}

// An I/O side asleep (awaiting the task, or lent and not yet back) has let the
// descriptor go, so the task takes it at once; one that polls is woken to
// step aside. A descriptor without room wakes the I/O side itself when it has
// some.
LineEngine::Halt LineEngine::TaskHalting(bool lend) {
  Halt halt;
  answerSince_.reset();
  halted_ = true;
  runTicks_ = 0;
  if (lease_ == Lease::None && lend && Lendable())
    lease_ = io_ == Io::AwaitingTask || io_ == Io::Lent ? Lease::Task : Lease::Wanted;
  if (lease_ == Lease::Task) {
    halt.lent = true;
    halt.write = !outgoing_.Empty();
    flushNow_ = halt.write;  // what the write leaves goes as soon as there is room
    return halt;
  }
  if (down_ || outgoing_.Empty()) {
    halt.wake = io_ == Io::AwaitingTask || lease_ == Lease::Wanted ? WakeIo() : Wake::None;
    return halt;
  }
  flushNow_ = true;
  halt.wake = blocked_ ? Wake::None : WakeIo();
  return halt;
}

LineEngine::Wake LineEngine::Tick() {
  if (lease_ != Lease::Task || halted_ || ++runTicks_ < 2) return Wake::None;
  return GiveBack();
}

LineEngine::Wake LineEngine::InputHeld(bool held) {
  inputHeld_ = held;
  return held ? GiveBack() : Wake::None;
}

LineEngine::Wake LineEngine::LineWork() {
  workAsked_ = true;
  if (lease_ == Lease::Wanted) lease_ = Lease::None;
  const Wake back = GiveBack();
  return back != Wake::None ? back : WakeIo();
}

// What does not fit is dropped whole, never cut inside a command: a
// negotiation left unanswered only keeps the peer's defaults.
void LineEngine::QueueReplies(const uint8_t* bytes, size_t count) {
  if (down_ || outgoing_.Room() < count) return;
  outgoing_.Push(bytes, count);
  flushNow_ = true;
}

LineEngine::Wake LineEngine::Stop(Time deadline) {
  stopBy_ = deadline;
  answerSince_.reset();
  lease_ = Lease::None;
  return WakeIo();
}

// The gathering starts when the I/O side first sees the bytes.
bool LineEngine::WriteDue(Time now) {
  if (!gatherStart_) gatherStart_ = now;
  return flushNow_ || stopBy_ || outgoing_.Size() >= chunk_ || now - *gatherStart_ >= GatherTime;
}

LineEngine::Step LineEngine::Next(Time now) {
  Step step = Decide(now);
  io_ = step.kind == Step::Poll        ? Io::Polling
        : step.kind == Step::AwaitTask ? Io::AwaitingTask
        : step.kind == Step::Lend      ? Io::Lent
                                       : Io::Busy;
  wakePosted_ = false;
  return step;
}

LineEngine::Step LineEngine::Decide(Time now) {
  Step step;
  if (stopBy_) {
    if (down_ || outgoing_.Empty() || now >= *stopBy_) {
      step.kind = Step::Stop;
    } else if (blocked_) {
      step.writable = true;
      step.deadline = stopBy_;
    } else {
      step.kind = Step::Write;
    }
    return step;
  }
  // A lease asked for while bytes wait: they go first, then the I/O side steps aside.
  if (lease_ != Lease::None && !Lendable()) lease_ = Lease::None;
  if (lease_ == Lease::Task || (lease_ == Lease::Wanted && outgoing_.Empty())) {
    step.kind = Step::Lend;
    step.handOver = lease_ == Lease::Wanted;
    lease_ = Lease::Task;
    answerSince_.reset();
    return step;
  }
  step.readInput = !down_;
  const auto earliest = [&](Time moment) {
    if (!step.deadline || moment < *step.deadline) step.deadline = moment;
  };
  if (modemPoll_ && !down_) {
    if (!nextModemRead_) nextModemRead_ = now + *modemPoll_;
    earliest(*nextModemRead_);
  }
  if (!down_ && !outgoing_.Empty()) {
    if (WriteDue(now)) {
      if (!blocked_) {
        step.kind = Step::Write;
        return step;
      }
      step.writable = true;
      return step;
    }
    earliest(*gatherStart_ + GatherTime);
  }
  if (answerSince_ && !down_) {
    if (now - *answerSince_ < AnswerWait) {
      step.kind = Step::AwaitTask;
      step.readInput = false;
      earliest(*answerSince_ + AnswerWait);
      return step;
    }
    answerSince_.reset();
  }
  return step;
}

int LineEngine::Peek(iovec spans[2]) const { return outgoing_.Peek(spans); }

// A write that took part of the bytes found the descriptor full: the rest waits
// for room. What is left gathers anew unless the task is waiting for it.
LineEngine::Outcome LineEngine::Wrote(ssize_t result, int error, Time now) {
  Outcome outcome;
  if (result < 0) {
    if (error == EAGAIN || error == EWOULDBLOCK) {
      blocked_ = true;
      outcome.wake = GiveBack();
    }
    if (error == EINTR) outcome.wake = GiveBack();  // the I/O side tries again
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return outcome;
    return LineLost();  // EPIPE, EIO: the peer is gone
  }
  const size_t wrote = static_cast<size_t>(result);
  const size_t offered = outgoing_.Size();
  outgoing_.Consume(wrote);
  if (wrote < offered) {
    blocked_ = true;
    outcome.wake = GiveBack();  // the I/O side waits for room
  }
  if (outgoing_.Empty()) {
    flushNow_ = false;
    gatherStart_.reset();
    outcome.drained = true;
  } else if (!flushNow_) {
    gatherStart_ = now;
  }
  if (wrote > 0 && refused_) {
    refused_ = false;
    outcome.transmitterReady = true;
  }
  return outcome;
}

// The task that read them under the lease writes its answer at its halt.
void LineEngine::KeysArrived(Time now) {
  if (lease_ != Lease::Task) answerSince_ = now;
}

// Carrier and every other input drop, queued bytes are lost, and a UART
// waiting for room is released (later bytes go nowhere).
LineEngine::Outcome LineEngine::LineLost() {
  Outcome outcome;
  if (down_) return outcome;
  down_ = true;
  outgoing_.Clear();
  flushNow_ = blocked_ = false;
  gatherStart_.reset();
  answerSince_.reset();
  outcome.inputsChanged = inputs_ != 0;
  inputs_ = 0;
  outcome.transmitterReady = refused_;
  refused_ = false;
  outcome.drained = true;
  outcome.wake = GiveBack();
  return outcome;
}

LineEngine::Outcome LineEngine::ModemLines(uint8_t inputs, Time now) {
  Outcome outcome;
  if (modemPoll_) nextModemRead_ = now + *modemPoll_;
  if (down_ || inputs == inputs_) return outcome;
  inputs_ = inputs;
  outcome.inputsChanged = true;
  return outcome;
}

bool LineEngine::ModemLinesDue(Time now) const {
  return modemPoll_ && !down_ && nextModemRead_ && now >= *nextModemRead_;
}
