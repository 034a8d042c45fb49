// A program on the terminal layer alone: it links only door_terminal (and the
// platform under it), so any call from the terminal layer into the run layer
// above it fails the build. It ends a run the way the terminal layer does, with
// no exit installed, and reports the exit code the platform was asked for.
#include <cstdio>
#include <string>
#include <vector>

#include "door/dos/program_end.h"
#include "door/terminal/carrier.h"
#include "door/terminal/chat.h"
#include "door/terminal/delay.h"
#include "door/terminal/input_line.h"
#include "door/terminal/lightbar_menu.h"
#include "door/terminal/output.h"
#include "door/terminal/page_sysop.h"
#include "door/terminal/run_end.h"
#include "door/terminal/show_file.h"
#include "door/terminal/status_line.h"
#include "door/terminal/string_command.h"
#include "door/terminal/sysop_key.h"

// Taken by address in a table the program exports, so the linker must resolve
// each of them.
extern void (*Operations[])();
void (*Operations[])() = {
    [] { PrintLine("", 0, 0, 7); },
    [] {
      int limit = 1;
      InputLine("", 0, limit, 7);
    },
    [] {
      std::vector<std::string> items = {"", "x"};
      std::string prompt;
      int choice = 0;
      LightbarMenu(items, 0, 7, 1, prompt, 7, choice);
    },
    [] { SysopKey(""); },
    [] { PageSysop(); },
    [] { ShowFile("", 0, 0, 0); },
    [] { StringCommand(); },
    [] { StatusLine(); },
    [] { CarrierLost(); },
    [] { Delay(0); },
};

int main() {
  std::printf("%zu operations linked\n", sizeof Operations / sizeof Operations[0]);
  SetProgramEndHook([](int code) {
    std::printf("ended with %d\n", code);
    std::fflush(stdout);
    std::_Exit(code == 0 ? 0 : 1);
  });
  EndDoorRun();
}
