// The store has no help text of its own: what the help says is the vendor's
// data, typed by the kit's file viewer with paging and the closing key prompt.
#include "store/show_help.h"

#include "door/terminal/output.h"
#include "door/terminal/show_file.h"

void ShowHelp() {
  ClearScreen();
  // No ANSI variant: the plain help file for every caller.
  ShowFile("Quihelp.", 0, 1, 1);
}
