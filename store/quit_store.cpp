// The store's quit: close what the store functions left open, clear the screen,
// and hand over to the door exit, which says good-bye and writes the drop file.
#include "store/quit_store.h"

#include <vector>

#include "door/run/door_exit.h"
#include "door/terminal/output.h"

namespace {

std::vector<CatalogReaderCloser>& ReaderClosers() {
  static std::vector<CatalogReaderCloser> closers;
  return closers;
}

void CloseCatalogReaders() {
  for (CatalogReaderCloser close : ReaderClosers()) close();
}

}  // namespace

void RegisterCatalogReaderCloser(CatalogReaderCloser closer) {
  for (CatalogReaderCloser known : ReaderClosers())
    if (known == closer) return;
  ReaderClosers().push_back(closer);
}

void QuitStore() {
  CloseCatalogReaders();
  ClearScreen();
  NewLines(9);
  // The configuration file was closed at start and the readers just now: no
  // other file of the store stays open across screens.
  DoorExit();
}
