// The screen shown instead of the store when a catalogue file was altered.
#pragma once

// Tells where a good copy can be had, waits for a key and quits the store.
[[noreturn]] void ShowDataAltered();
