// End of the catalogue: both listing passes end here, so both are closed here,
// whichever of the two reached the end.
#include "store/end_of_data.h"

#include <string>

#include "door/terminal/delay.h"
#include "door/terminal/output.h"
#include "store/product_browser.h"
#include "store/quick_list.h"

void ShowEndOfData() {
  CloseProductBrowserReader();
  CloseQuickListReader();
  NewLines(9);
  std::string text = "That's The End Of The Data File, Returing To Main Menu!";
  CenterText(text);
  PrintLine(text, 0, 1, 12);
  Delay(3);
}
