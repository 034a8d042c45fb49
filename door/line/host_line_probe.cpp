// The probe stands in for the UART while it asks: it takes the line's events
// (keys, carrier) and sends through the line as the UART would.
#include "door/line/host_line_probe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "door/line/host_line_modem.h"
#include "door/machine/interrupts.h"

namespace {

// A terminal answers at once; this covers a network's round trip.
constexpr auto kAnswerWait = std::chrono::milliseconds(500);
// What the caller sends while the probe waits is looked at up to here: the
// answer comes before much can be typed. None of it becomes keys, as the
// driver's open drops whatever came before it; and an answer still coming when
// the probe ends (cut by the wait, or longer than this) is dropped to its end
// by the line.
constexpr size_t kMostKept = 256;

class AnswerCollector : public UartLineEvents {
 public:
  void LineReceived(uint8_t byte) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tail_.Take(byte);
    if (received_.size() >= kMostKept) return;
    received_ += static_cast<char>(byte);
    answer_ = ReadCharsetAnswer(received_);
    if (answer_ != CharsetAnswer::Waiting) changed_.notify_all();
  }
  void LineTransmitterReady() override {}
  void LineModemInputs(uint8_t msrHighBits) override {
    if (msrHighBits & MsrCarrier) return;
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }

  // Where the caller's bytes stood when the probe stopped listening.
  SequenceTail Tail() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tail_;
  }

  // The answer, or Waiting when none came in time or the caller hung up.
  CharsetAnswer Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kAnswerWait, [&] { return gone_ || answer_ != CharsetAnswer::Waiting; });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string received_;
  SequenceTail tail_;
  CharsetAnswer answer_ = CharsetAnswer::Waiting;
  bool gone_ = false;
};

// As the UART hands bytes over: with the interrupt lock held, then written out
// at once, as at the task's halt.
void SendNow(HostLine& line, const std::string& bytes) {
  {
    InterruptsOff off;
    for (char c : bytes) line.Send(static_cast<uint8_t>(c));
  }
  line.TaskHalting();
}

}  // namespace

CharsetAnswer ProbeLineCharset(HostLine& line, bool fallbackUtf8) {
  AnswerCollector collector;
  line.Attach(&collector);
  SendNow(line, CharsetProbe());
  const CharsetAnswer answer = collector.Wait();
  line.Attach(nullptr);
  // SetUtf8 waits for a read in progress, so nothing reaches the collector after it.
  line.SetUtf8(answer == CharsetAnswer::Utf8 ||
               (answer != CharsetAnswer::EightBit && fallbackUtf8));
  line.DropSequenceTail(collector.Tail());
  SendNow(line, CharsetProbeErase());
  return answer;
}
