// Main-menu item 3: search the product file for a keyword, show each matching
// entry in turn, and tag entries into the node's tag file for printing.
#pragma once

// The search screen, the scan and its entries, until the caller quits.
void KeywordSearch();
