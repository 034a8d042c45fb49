// Printer-menu item 2: the node's tag file erased.
#pragma once

// Deletes the tag file; the next tag starts a new one with its head.
void EraseTagFile();
