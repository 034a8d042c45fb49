// A catalogue that vanished or became unreadable after the start-up check: the
// caller is told why instead of seeing an empty list, and the store goes on.
#include "store/catalog_unreadable.h"

#include "door/dos/control_bytes.h"
#include "door/terminal/delay.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "store/catalog_reader.h"

void ShowCatalogUnreadable(const std::string& error) {
  ClearScreen();
  NewLines(9);
  PrintCentred(VisibleControlBytes(error), 12);
  Delay(3);
}
