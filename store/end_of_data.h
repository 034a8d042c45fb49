// The screen at the end of the catalogue, shared by the product browser and the
// quick list.
#pragma once

// Closes the browser's and the quick list's passes if open, shows the end text
// nine lines down (the screen is not cleared) for 3 seconds; the caller then
// returns to the main menu.
void ShowEndOfData();
