// Printer-menu item 1: the node's tag file on the local printer.
#pragma once

// The tag file to the printer as one job, each line ended by CR LF.
void PrintTagFile();
