// The relay between a transfer program and the caller's line. One wait serves
// both sides: the machine's wake (the caller's bytes, room on the line, a
// carrier change), the console's keys, and the program's pipes and end. What
// the program sends goes to the driver only while the driver has room, and its
// pipe is not read meanwhile, so the program waits on its own pipe as it would
// on a slow modem. The caller's bytes go to the program as it takes them.
#include "door/terminal/send_file_with_program.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "door/com/com.h"
#include "door/dos/child_program.h"
#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/dos/wait.h"
#include "door/line/serial_platform.h"
#include "door/terminal/carrier.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/keyboard_timeout.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output_wait.h"
#include "door/terminal/remote.h"
#include "door/terminal/run_end.h"
#include "door/terminal/status_line.h"
#include "door/terminal/sysop_key.h"
#include "door/terminal/time_left.h"

namespace {

// As the kit's sends: at most this many bytes pending in the driver's ring.
constexpr int16_t PendingLimit = 4096;
constexpr size_t PieceSize = PendingLimit - 1;
constexpr size_t ReadChunk = 4096;
constexpr double RedrawSeconds = 0.25;  // the progress row, at most four times a second
constexpr size_t LogLineLimit = 200;    // of one line of the program's error output
constexpr int LogLinesMost = 50;        // a program that chatters fills no log
constexpr int ProgressColour = 11;

// Printable ASCII only: what a program says reaches the log and the screens.
std::string Printable(const std::string& text, size_t limit) {
  std::string out;
  for (char c : text)
    if (c >= 0x20 && c < 0x7F && out.size() < limit) out += c;
  return out;
}

std::string SystemReason() { return std::strerror(errno); }

// The transfer in progress, for the run's end while it runs.
struct Transfer {
  ChildProgram child;
  int16_t port = 1;
  bool binary = false;
  std::string name;        // the program, for the log
  std::string errorLine;   // the error output's line so far
  std::string lastLine;    // its last whole line
  int linesLogged = 0;
  RunEndHandler exit = nullptr;  // the run's own, put back at the end

  // The program's error output: each line (after the last CR, as a terminal
  // would show it) to the log.
  void TakeErrorOutput(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        EndErrorLine();
      } else if (c == '\r') {
        errorLine.clear();
      } else if (errorLine.size() < 4 * LogLineLimit) {
        errorLine += c;
      }
    }
  }
  void EndErrorLine() {
    const std::string line = Printable(errorLine, LogLineLimit);
    errorLine.clear();
    if (line.find_first_not_of(' ') == std::string::npos) return;
    lastLine = line;
    if (linesLogged++ < LogLinesMost) AppendDoorLog(name + ": " + line);
  }

  // The line is the door's again: the program stopped, binary off.
  void GiveLineBack() {
    if (child.Running()) {
      child.Stop();
      // What it said as it ended (sz's cancel) still reaches the caller.
      RelayRest();
    }
    if (binary) SetPortBinary(port, false);
    binary = false;
  }
  void RelayRest() {
    if (child.Output() < 0 || DoorInfo.BaudRate == 1) return;
    char chunk[ReadChunk];
    const ssize_t got = read(child.Output(), chunk, sizeof chunk);
    if (got <= 0) return;
    int16_t status = 0;
    ComWrite(port, std::string(chunk, static_cast<size_t>(got)), status);
  }
};

Transfer* running = nullptr;

// Every end of the run while the program runs (a lost carrier, the time, a
// sysop key, the console gone) stops it first.
void StopTransferThenExit() {
  Transfer* transfer = running;
  if (!transfer) return;
  running = nullptr;
  transfer->GiveLineBack();
  SetRunEndHandler(transfer->exit);
  if (transfer->exit) transfer->exit();
}

// The run's exit stands again however the transfer ends (a test's program end
// unwinds through here).
class TransferScope {
 public:
  explicit TransferScope(Transfer& transfer) : transfer_(transfer) {
    transfer.exit = InstalledRunEndHandler();
    running = &transfer;
    SetRunEndHandler(StopTransferThenExit);
  }
  ~TransferScope() {
    if (running == &transfer_) {
      running = nullptr;
      SetRunEndHandler(transfer_.exit);
    }
    transfer_.GiveLineBack();
  }
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;

 private:
  Transfer& transfer_;
};

// The progress row on the local console only, redrawn in place.
class Progress {
 public:
  Progress() : row_(VideoCursorRow()), start_(ClockAbsoluteSeconds()) {
    if (VideoCursorColumn() != 1) {
      LocalNewLine();
      row_ = VideoCursorRow();
    }
  }
  bool Due(double now) const { return changed_ && now >= drawn_ + RedrawSeconds; }
  double Next() const { return changed_ ? drawn_ + RedrawSeconds : 0; }
  void Changed() { changed_ = true; }
  void Draw(const SendFileOutcome& counts, double now) {
    const double seconds = now - start_;
    const double rate = seconds > 0 ? counts.bytesToCaller / seconds : 0;
    char text[81];
    std::snprintf(text, sizeof text, "Sending: %llu bytes to the caller, %llu from him, %.0f bytes/s",
                  static_cast<unsigned long long>(counts.bytesToCaller),
                  static_cast<unsigned long long>(counts.bytesFromCaller), std::floor(rate));
    std::string shown = text;
    shown.resize(79, ' ');
    VideoSetCursor(row_, 1);
    ShowLocalInColour(shown, ProgressColour);
    VideoSetCursor(row_, 1);
    row_ = VideoCursorRow();
    drawn_ = now;
    changed_ = false;
  }
  // The last counts stay on the screen; what follows starts below them.
  void Finish(const SendFileOutcome& counts) {
    Draw(counts, ClockAbsoluteSeconds());
    VideoSetColor(7, 0);
    LocalNewLine();
  }

 private:
  int row_;
  double start_;
  double drawn_ = -1e9;
  bool changed_ = true;
};

// The limits of the run, each checked as the kit's waits check it; one that
// is due stops the program first and ends the run.
void EndRunWhenDue(Transfer& transfer, double lastCallerByte) {
  int carrier = 0;
  CarrierStatus(carrier);
  if (carrier == 0) {
    transfer.GiveLineBack();
    CarrierLost();
  }
  CheckHangupSignal();
  if (const std::string key = KeyboardTakeFirst(IsSysopKey); !key.empty()) {
    if (static_cast<unsigned char>(key[1]) == ScanF8) transfer.GiveLineBack();
    SysopKey(key);
  }
  const int left = RefreshTimeLeft();
  if (left <= 0) {
    transfer.GiveLineBack();
    TimeWarnings(left);
  }
  if (ClockAbsoluteSeconds() >= lastCallerByte + KeyboardTimeoutSeconds) {
    transfer.GiveLineBack();
    EndRunAtKeyboardTimeout();
  }
}


// One pass moves what can move each way; the wait is for whichever side can
// move next.
struct Relay {
  Relay(Transfer& transfer, SendFileOutcome& outcome)
      : transfer(transfer), outcome(outcome), lastCallerByte(ClockAbsoluteSeconds()) {}

  // True once the program has ended and all it said has left the driver's
  // ring (the line's filters meet each byte there, and must still be binary).
  bool Pass() {
    EndRunWhenDue(transfer, lastCallerByte);
    FromCaller();
    ToCaller();
    TakeErrorOutput();
    if (!ended && transfer.child.Ended(status)) ended = true;
    const double now = ClockAbsoluteSeconds();
    if (progress.Due(now)) progress.Draw(outcome, now);
    LookAtDriver();
    return ended && outputEnded && toCaller.empty() && (pending == 0 || driverStatus != 0);
  }

  void Wait() {
    pollfd fds[4];
    int count = 0;
    ChildProgram& child = transfer.child;
    if (!toChild.empty() && child.Input() >= 0) fds[count++] = {child.Input(), POLLOUT, 0};
    if (!outputEnded && toCaller.empty() && HasRoom()) fds[count++] = {child.Output(), POLLIN, 0};
    if (!errorEnded) fds[count++] = {child.ErrorOutput(), POLLIN, 0};
    if (!ended && child.EndFd() >= 0) fds[count++] = {child.EndFd(), POLLIN, 0};
    double deadline = std::min(NextClockMinute(), lastCallerByte + KeyboardTimeoutSeconds);
    if (progress.Next() > 0) deadline = std::min(deadline, progress.Next());
    // Without a descriptor for the program's end, its end is looked for.
    if (!ended && outputEnded && child.EndFd() < 0)
      deadline = std::min(deadline, ClockAbsoluteSeconds() + 0.05);
    WaitForOutputEventOr(deadline, fds, count);
  }

  // The caller's bytes, while the program takes them.
  void FromCaller() {
    int16_t port = transfer.port, waiting = 0, status16 = 0;
    if (toChild.empty() && transfer.child.Input() >= 0) {
      ComRxCount(port, waiting, status16);
      if (waiting > 0) {
        toChild.assign(static_cast<size_t>(waiting), '\0');
        int16_t moved = 0;
        ComRead(port, toChild, moved, status16);
        toChild.resize(static_cast<size_t>(moved));
        outcome.bytesFromCaller += toChild.size();
        lastCallerByte = ClockAbsoluteSeconds();
        progress.Changed();
      }
    }
    if (toChild.empty() || transfer.child.Input() < 0) return;
    PipeSignalHeld held;
    const ssize_t put = write(transfer.child.Input(), toChild.data(), toChild.size());
    if (put > 0) {
      toChild.erase(0, static_cast<size_t>(put));
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      transfer.child.CloseInput();  // it takes no more: what the caller sends is dropped
      toChild.clear();
    }
  }

  // The program's bytes, while the driver has room for them.
  void ToCaller() {
    LookAtDriver();
    if (toCaller.empty() && !outputEnded && HasRoom()) {
      char chunk[ReadChunk];
      const size_t room = PieceSize - static_cast<size_t>(pending);
      const ssize_t got = read(transfer.child.Output(), chunk, std::min(sizeof chunk, room));
      if (got > 0) {
        toCaller.assign(chunk, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        outputEnded = true;
        transfer.child.CloseOutput();
      }
    }
    if (toCaller.empty()) return;
    int16_t port = transfer.port, written = 0;
    NoteOutputQueued();
    ComWrite(port, toCaller, written);
    if (written != 0) return;
    outcome.bytesToCaller += toCaller.size();
    toCaller.clear();
    progress.Changed();
  }

  void TakeErrorOutput() {
    if (errorEnded) return;
    char chunk[1024];
    const ssize_t got = read(transfer.child.ErrorOutput(), chunk, sizeof chunk);
    if (got > 0) {
      transfer.TakeErrorOutput(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      errorEnded = true;
      transfer.EndErrorLine();
      transfer.child.CloseErrorOutput();
    }
  }

  // A read of the program's output fits the driver's ring (a read of nothing
  // would look like the output's end).
  bool HasRoom() const { return pending >= 0 && static_cast<size_t>(pending) < PieceSize; }

  void LookAtDriver() {
    int16_t port = transfer.port, sent = 0;
    ComTxStatus(port, sent, pending, driverStatus);
    NoteTransmit(sent, pending);
    // A receiver that streams answers nothing until the file's end: bytes
    // the caller takes count as his sign of life too.
    if (sent > 0) lastCallerByte = ClockAbsoluteSeconds();
  }

  Transfer& transfer;
  SendFileOutcome& outcome;
  Progress progress;
  double lastCallerByte;
  std::string toChild, toCaller;  // read, not yet written on
  bool outputEnded = false, errorEnded = false, ended = false;
  int status = 0;
  int16_t pending = 0, driverStatus = 0;  // the driver's send ring at the last look
};

}  // namespace

SendFileOutcome SendFileWithProgram(const std::vector<std::string>& command,
                                    const std::string& path) {
  SendFileOutcome outcome;
  if (DoorInfo.BaudRate == 1) {
    outcome.reason = "a local caller: a file is sent only over a caller's line";
    return outcome;
  }
  if (command.empty()) {
    outcome.reason = "no transfer program is set";
    return outcome;
  }
  RequireCarrier();
  Transfer transfer;
  transfer.port = static_cast<int16_t>(DoorInfo.ComPortNumber);
  transfer.name = Printable(command[0], 60);
  std::vector<std::string> words = command;
  words.push_back(path);
  // What the kit sent before meets the line's filters as they are now: the
  // driver's ring is emptied (or the run's limits end it) before binary.
  FinishOutput();
  if (!transfer.child.Start(command[0], words, ChildProgram::Pipe(), ChildProgram::Pipe(),
                            ChildProgram::Pipe(), true)) {
    outcome.reason = transfer.name + ": " + SystemReason();
    return outcome;
  }
  TransferScope scope(transfer);
  SetPortBinary(transfer.port, true);
  transfer.binary = true;
  Relay relay(transfer, outcome);
  while (!relay.Pass()) relay.Wait();
  const int status = relay.status;
  relay.progress.Finish(outcome);
  transfer.GiveLineBack();
  // What the caller sent after the program's end (a receiver's last "OO") is
  // the transfer's, not keys for the door.
  int16_t waiting = 0, rxStatus = 0, p = transfer.port;
  ComRxCount(p, waiting, rxStatus);
  if (waiting > 0) {
    std::string rest(static_cast<size_t>(waiting), '\0');
    int16_t moved = 0;
    ComRead(p, rest, moved, rxStatus);
  }
  ResetRemoteInput();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.end = SendFileEnd::Sent;
    return outcome;
  }
  outcome.end = SendFileEnd::Incomplete;
  outcome.reason = transfer.name + " " + ChildEndText(status);
  if (!transfer.lastLine.empty()) outcome.reason += ": " + Printable(transfer.lastLine, 120);
  return outcome;
}
