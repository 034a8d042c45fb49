// Number values of texts is kept by the terminal layer, which every layer above it uses;
// this name stays for the includes of the run layer and the programs.
#pragma once

#include "door/terminal/number_value.h"
