// Main-menu item 1: the product file shown one record at a time, from its first
// record to its last, with a pause after each record.
#pragma once

void BrowseProducts();
