// Main-menu item 2: the quick list, page by page, with a lookup of a product's
// full record by its item number at each page end.
#pragma once

void QuickList();
// Ends the quick list's pass if one is open (end of data, a found lookup, the quit).
void CloseQuickListReader();
