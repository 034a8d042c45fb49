// Printing the tag file. The whole file goes to the printer as one job (a
// spooler prints one listing, not one page per line), its lines each ended by
// CR LF whatever ends them in the file. The tag file is only read.
#include "store/print_tag_file.h"

#include "door/dos/dos_files.h"
#include "door/dos/printer.h"
#include "door/run/door_start.h"
#include "door/run/file_exists.h"
#include "door/terminal/ask_line.h"
#include "door/terminal/door_log.h"
#include "door/terminal/input_line.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "store/print_menu.h"
#include "store/tag_file.h"
#include "store/tag_file_screens.h"

namespace {

std::string PrinterLines(const std::string& contents) {
  std::string bytes;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    size_t stop = end > start && contents[end - 1] == '\r' ? end - 1 : end;
    bytes.append(contents, start, stop - start);
    bytes += "\r\n";
    start = end + 1;
  }
  return bytes;
}

// The caller gets the printer texts alone: the printer is the sysop's, and
// the reason (a spooler that is not installed, a device that refused, what the
// command said) is the system's own text. It goes to the log, and on the local
// screen onto the row the caller sees blank, so the sysop knows what to correct.
void ShowPrinterFailure(const std::string& reason) {
  ClearScreen();
  NewLines(9);
  PrintLine("Printer Not Found As LPT1 Or Not Ready!", 0, 1, 12);
  ShowLocalInColour(reason, 12);
  NewLines(1);
  AskKey("Please Correct The Problem And Press Any Key To Continue", 10);
}

}  // namespace

void PrintTagFile() {
  const std::string name = TagFileName();
  if (FileExists(name) == 0) {
    ShowTagFileMissing("The File To Print Was Not Found!  Did You Tag Some Information? ");
    return;
  }
  ShowTagFileStep("Preparing To Print " + TagFileShownName() + " Now!");
  std::string contents, error;
  if (!DosReadFile(name, contents, error)) {
    ShowTagFileTrouble(error);
    return;
  }
  if (!PrinterWrite(PrinterLines(contents), error)) {
    LogDoorEvent("Printer failure: " + error);
    ShowPrinterFailure(error);
  }
}
