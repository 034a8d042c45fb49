// The serial line's cost per byte sent, below the terminal layer: the driver's
// operations as the door's sending uses them, on a pty line opened the way
// DOOR_COM1 opens it, with a reader thread on the pty's other side playing the
// caller. Beside them in the same run, the same bytes written to a pty of its
// own in 64 KiB writes (what cat does).
//
//   build/serial_send [megabytes] [--rows]
//
// --rows prints tab-separated rows (figure, unit, door, baseline, baseline's
// name) for bench/run's table instead.
// Rows: one byte per ComWrite with the status calls around it (what SendRemote
// does for each character of a listing), and 80-byte texts per ComWrite (a
// line of a menu). Figures: wall and sending-thread CPU nanoseconds per byte.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/dos/wait.h"
#include "door/line/serial_platform.h"
#include "door/machine/machine_wake.h"

namespace {

struct Pty {
  int master = -1, slave = -1;
  std::string slavePath;
};

Pty OpenRawPty() {
  Pty pty;
  char name[128];
  if (openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  termios raw{};
  tcgetattr(pty.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(pty.slave, TCSANOW, &raw);
  pty.slavePath = name;
  return pty;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The caller: reads until total bytes have come, then notes when.
class Reader {
 public:
  Reader(int fd, size_t total) : thread_([this, fd, total] { Run(fd, total); }) {}
  double Finish() {
    thread_.join();
    return doneAt_;
  }

 private:
  void Run(int fd, size_t total) {
    static char chunk[65536];
    size_t got = 0;
    while (got < total) {
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    doneAt_ = WallSeconds();
  }
  double doneAt_ = 0;
  std::thread thread_;
};

struct Figure {
  double wallNs, cpuNs;
};

bool machineRows = false;

void Row(const char* what, Figure door, Figure baseline) {
  if (machineRows) {
    std::printf("%s: wall\tns per byte\t%.1f\t%.1f\tpty write() of 64 KiB\n", what, door.wallNs,
                baseline.wallNs);
    std::printf("%s: sending thread's CPU\tns per byte\t%.1f\t%.1f\tpty write() of 64 KiB\n",
                what, door.cpuNs, baseline.cpuNs);
    return;
  }
  std::printf("%-52s %9.1f %9.1f %8.1fx   %9.1f %9.1f\n", what, door.wallNs, baseline.wallNs,
              door.wallNs / baseline.wallNs, door.cpuNs, baseline.cpuNs);
}

// Waits as SendRemote does: until at most limit bytes are pending.
void WaitPending(int16_t port, int16_t limit) {
  for (;;) {
    int16_t sent = 0, pending = 0, status = 0;
    ComTxStatus(port, sent, pending, status);
    if (status != 0 || pending <= limit) return;
    WaitForLineEvent(ClockAbsoluteSeconds() + 1);
  }
}

std::string Pattern(size_t size) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// total bytes through the driver in texts of textSize, each sent as SendRemote
// sends a text: carrier asked, room waited for, ComWrite, drained.
Figure ThroughTheDriver(int master, int16_t port, size_t total, size_t textSize) {
  const std::string text = Pattern(textSize);
  const size_t texts = total / textSize;
  Reader reader(master, texts * textSize);
  const double wall = WallSeconds(), cpu = ThreadCpuSeconds();
  for (size_t i = 0; i < texts; ++i) {
    int16_t b7, b6, b5, b4, b3, b2, b1, b0, status = 0;
    ComModemStatus(port, b7, b6, b5, b4, b3, b2, b1, b0, status);
    WaitPending(port, 4095);
    ComWrite(port, text, status);
    WaitPending(port, 0);
  }
  const double used = ThreadCpuSeconds() - cpu;
  MachineHalting();  // as the door does when it waits next: what gathered goes out
  const double done = reader.Finish();
  const double bytes = static_cast<double>(texts * textSize);
  return {(done - wall) / bytes * 1e9, used / bytes * 1e9};
}

// The same bytes written to a pty of its own in 64 KiB writes.
Figure WrittenToAPty(size_t total) {
  Pty pty = OpenRawPty();
  const std::string chunk = Pattern(65536);
  Reader reader(pty.master, total);
  const double wall = WallSeconds(), cpu = ThreadCpuSeconds();
  for (size_t sent = 0; sent < total;) {
    const size_t size = std::min(chunk.size(), total - sent);
    const ssize_t wrote = write(pty.slave, chunk.data(), size);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  const double used = ThreadCpuSeconds() - cpu;
  const double done = reader.Finish();
  close(pty.slave);
  close(pty.master);
  return {(done - wall) / total * 1e9, used / total * 1e9};
}

}  // namespace

int main(int argc, char** argv) {
  double megabytes = 2.0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rows")
      machineRows = true;
    else
      megabytes = std::atof(argv[i]);
  }
  const size_t total = static_cast<size_t>(megabytes * 1e6);
  Pty line = OpenRawPty();
  StartSerialPlatform(ReadLineSetting(line.slavePath, "DOOR_COM1=" + line.slavePath), LineSetting{});
  int16_t port = 1, speed = -1152, parity = 0, stopBits = 1, dataBits = 8, status = 0;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  if (status != 0) {
    std::fprintf(stderr, "serial_send: ComOpen on %s gave %d\n", line.slavePath.c_str(), status);
    return 1;
  }
  if (!machineRows)
    std::printf("%-52s %9s %9s %9s   %9s %9s\n", "ns per byte (wall, then sending thread's CPU)",
                "door", "baseline", "ratio", "door CPU", "base CPU");
  const Figure perByte = ThroughTheDriver(line.master, port, total, 1);
  const Figure perByteBaseline = WrittenToAPty(total);
  Row("driver, one byte per ComWrite with its status calls", perByte, perByteBaseline);
  const Figure perLine = ThroughTheDriver(line.master, port, total, 80);
  const Figure perLineBaseline = WrittenToAPty(total);
  Row("driver, 80-byte texts per ComWrite", perLine, perLineBaseline);
  if (!machineRows)
    std::printf("(%.1f MB each; baseline: the same bytes written to a pty in 64 KiB writes)\n",
                total / 1e6);
  ComClose(port, status);
  StopSerialPlatform();
  return 0;
}
