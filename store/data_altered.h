// The screen shown instead of the store when a catalogue file was altered.
#pragma once

#include <string>

// Logs which file differs (its name, found: its length as decimal text or the
// reason it could not be measured, and the expected length), tells where a good
// copy can be had, waits for a key and quits the store.
[[noreturn]] void ShowDataAltered(const std::string& fileName, const std::string& found,
                                  const std::string& expected);
