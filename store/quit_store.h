// Leaving the store: every place the run ends normally comes through here.
#pragma once

// A store function whose catalogue reader can stay open between its screens
// registers how to close it; the quit closes them all before the door exit.
using CatalogReaderCloser = void (*)();
void RegisterCatalogReaderCloser(CatalogReaderCloser closer);

[[noreturn]] void QuitStore();
