// End of the catalogue: both listing passes end here, so both are closed here,
// whichever of the two reached the end.
#include "store/end_of_data.h"

#include <string>

#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "door/terminal/remote.h"
#include "store/product_browser.h"
#include "store/quick_list.h"

void ShowEndOfData() {
  CloseProductBrowserReader();
  CloseQuickListReader();
  NewLines(9);
  PrintCentred("That's The End Of The Data File, Returing To Main Menu!", 12);
  Delay(3);
}
