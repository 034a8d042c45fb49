// Keys that today's terminals send as escape sequences: cursor keys, Home, End,
// Insert, Delete, function keys (ESC [ A, ESC O P, ESC [ 2 1 ~ ...). A door
// reads the caller one byte at a time, so without this a sequence's bytes
// would arrive as keys of their own: ESC [ 7 ~ would choose menu item 7.
#pragma once

enum class SequenceKey {
  None,   // a lone Escape: nothing followed it
  Up,     // cursor up
  Down,   // cursor down
  Other,  // any other sequence, read whole, or an Escape cut short by a key
};

// Called after an ESC from the caller: takes the rest of a sequence that
// follows at once (a terminal sends it in one piece) and says which key it was.
// A byte that cannot be part of the sequence ends it and is read next as a key
// of its own. The sequence is capped in time and length, so a caller cannot
// hold the door inside one.
SequenceKey ReadRemoteSequence();
