// The rule line that every store screen with a rule prints.
#include "store/separator_line.h"

std::string SeparatorLine;

void BuildSeparatorLine() { SeparatorLine.assign(78, '\xDC'); }
