// End of the catalogue, as both listings say it. Each listing closes its own
// pass before it comes here.
#include "store/end_of_data.h"

#include <string>

#include "door/terminal/delay.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/product_browser.h"
#include "store/quick_list.h"

void ShowEndOfData() {
  NewLines(9);
  PrintCentred("That's The End Of The Data File, Returing To Main Menu!", 12);
  Delay(3);
}
