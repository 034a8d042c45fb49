// Main-menu item 2: the quick list, page by page, with a lookup of a product's
// full record by its item number at each page end.
#pragma once

void QuickList();
