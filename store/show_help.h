// Main-menu item 6: the vendor's help text, the file "Quihelp." beside the store.
#pragma once

// Clears the screen and shows the help file page by page through the kit's
// viewer, ending with the press-any-key prompt; then back to the main menu.
void ShowHelp();
