// Main-menu item 1: the product file shown one record at a time, from its first
// record to its last, with a pause after each record.
#pragma once

void BrowseProducts();
// Ends the browser's pass if one is open (the end-of-data screen and the quit).
void CloseProductBrowserReader();
