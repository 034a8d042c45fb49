// The kit's tables and constants in the door record: the remote colour
// sequences, the colour numbers, the 256 character codes and the shared texts.
#pragma once

// Fills them; the start-up calls it before the first output.
void FillKitTables();
