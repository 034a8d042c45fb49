// SortByValue: a string table put in descending order of the number each entry
// starts with, by neighbour exchanges, so entries of equal value keep their order.
#include <algorithm>

#include "door/terminal/number_value.h"
#include "door/terminal/kit_utilities.h"

void SortByValue(std::vector<std::string>& table, int& count) {
  if (count < 1 || table.empty()) return;
  // A count past the table's end sorts what the table holds.
  const int last = std::min(count, static_cast<int>(table.size()) - 1);
  for (int pass = 0; pass <= last; ++pass) {
    for (int i = 0; i < last; ++i) {
      if (LeadingNumber(table[i]) < LeadingNumber(table[i + 1])) std::swap(table[i], table[i + 1]);
    }
  }
}
