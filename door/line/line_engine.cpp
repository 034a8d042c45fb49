// A host line's policy: gathering, writing, waking and carrier (see line_engine.h).
#include "door/line/line_engine.h"

#include <cerrno>

LineEngine::LineEngine(size_t capacity, uint8_t inputs, std::optional<Clock::duration> modemPoll)
    : outgoing_(capacity), chunk_(capacity / 4), modemPoll_(modemPoll), inputs_(inputs) {}

LineEngine::Wake LineEngine::WakeIo() {
  if (io_ == Io::Busy || wakePosted_) return Wake::None;
  wakePosted_ = true;
  return io_ == Io::Polling ? Wake::Event : Wake::Signal;
}

// The first byte of a burst wakes a polling I/O side, which then times the
// gathering (one waiting for the task's answer looks again at its halt or
// its deadline); a chunk gathered wakes it to write at once.
bool LineEngine::Send(const uint8_t* bytes, size_t count, Wake& wake) {
  wake = Wake::None;
  if (down_) return true;  // no one is there; the byte goes nowhere, as on a dead line
  if (outgoing_.Room() < count) {
    refused_ = true;
    return false;
  }
  const size_t before = outgoing_.Size();
  outgoing_.Push(bytes, count);
  if (before < chunk_ && before + count >= chunk_)
    wake = WakeIo();
  else if (before == 0 && io_ == Io::Polling)
    wake = WakeIo();
  return true;
}

// A descriptor without room wakes the I/O side itself when it has some.
LineEngine::Wake LineEngine::TaskHalting() {
  answerSince_.reset();
  if (down_ || outgoing_.Empty()) return io_ == Io::AwaitingTask ? WakeIo() : Wake::None;
  flushNow_ = true;
  return blocked_ ? Wake::None : WakeIo();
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
  return WakeIo();
}

// The gathering starts when the I/O side first sees the bytes.
bool LineEngine::WriteDue(Time now) {
  if (!gatherStart_) gatherStart_ = now;
  return flushNow_ || stopBy_ || outgoing_.Size() >= chunk_ || now - *gatherStart_ >= GatherTime;
}

LineEngine::Step LineEngine::Next(Time now) {
  Step step = Decide(now);
  io_ = step.kind == Step::Poll ? Io::Polling
        : step.kind == Step::AwaitTask ? Io::AwaitingTask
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
    if (error == EAGAIN || error == EWOULDBLOCK) blocked_ = true;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return outcome;
    return LineLost();  // EPIPE, EIO: the peer is gone
  }
  const size_t wrote = static_cast<size_t>(result);
  const size_t offered = outgoing_.Size();
  outgoing_.Consume(wrote);
  if (wrote < offered) blocked_ = true;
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

void LineEngine::KeysArrived(Time now) { answerSince_ = now; }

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
