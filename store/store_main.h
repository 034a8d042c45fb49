// The store program's spine: door start, the store's settings, the catalogue
// check, the welcome screen and the main menu.
#pragma once

[[noreturn]] void StoreMain();
