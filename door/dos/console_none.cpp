// The head-less console: no screen and no keys. Start-up failures still reach
// the sysop, on standard error, with their control bytes shown as text: a
// failure may quote a path, a reason or a command's output, and standard error
// is often a terminal.
#include <unistd.h>

#include "door/dos/console_backend.h"
#include "door/dos/control_bytes.h"

namespace {

class HeadlessConsole : public ConsoleBackend {
 public:
  bool Headless() const override { return true; }
  void Draw(const VideoState&) override {}
  std::string ReadKey() override { return ""; }
  int InputFd() const override { return -1; }
  void Stop() override {}
  void RestoreAfterCrash() override {}
  void Bell() override {}
  void ReportFailure(const std::string& text) override {
    std::string line = VisibleControlBytes(text) + "\n";
    size_t done = 0;
    while (done < line.size()) {
      ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
};

}  // namespace

std::unique_ptr<ConsoleBackend> MakeHeadlessConsole() {
  return std::make_unique<HeadlessConsole>();
}
