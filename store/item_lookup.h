// The lookup of one product's full record by its item number, from the quick
// list's page pause.
#pragma once

#include <string>

// The product file's record-start line for an answer: "R#" and the answer padded
// on the left with zeros to three characters ("5" -> "R#005", "" -> "R#000").
std::string ItemKey(const std::string& answer);

// Asks for the number and shows the record or that none was found. True when the
// quick list is to start again from the top; false when the product file could
// not be read, and the caller goes back to the main menu.
bool LookUpItem();
// Ends the lookup's pass if one is open (the quit).
void CloseItemLookupReader();
