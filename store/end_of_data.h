// The screen at the end of the catalogue, shared by the product browser and the
// quick list.
#pragma once

// Shows the end text nine lines down (the screen is not cleared) for 3 seconds;
// the caller, which has closed its pass, then returns to the main menu.
void ShowEndOfData();
