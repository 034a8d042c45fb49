// The lookup of one product's full record by its item number, from the quick
// list's page pause, in two steps: the look-up, then the record found.
#pragma once

#include <string>

// The product file's record-start line for an answer: "R#" and the answer padded
// on the left with zeros to three characters ("5" -> "R#005", "" -> "R#000").
std::string ItemKey(const std::string& answer);

enum class ItemLookup {
  Found,       // the lookup's pass stands at the record: ShowFoundItem next
  NotFound,    // the screen said so; the quick list starts again from the top
  Unreadable,  // the product file could not be read (the reason was shown)
};

// Asks for the number and looks for its record in a pass of its own; the pass
// is left open only when the record was found.
ItemLookup LookUpItem();
// The record found, then the key prompt; the lookup's pass is closed after it.
// False when the product file could not be read (the reason was shown), and the
// caller goes back to the main menu.
bool ShowFoundItem();
