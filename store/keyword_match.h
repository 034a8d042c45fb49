// The keyword scan over the product file: which line matches a search word, and
// the entry of lines that a match brings with it. The scan reads one line at a
// time through the pass's reader, so a catalogue of any size keeps memory flat.
#pragma once

#include <string>
#include <vector>

#include "store/catalog_reader.h"

// At most this many lines follow a match in its entry.
constexpr size_t EntryLineLimit = 16;

// The word is looked for at the fifth character, where a title line has its
// title: of the line's first n + 4 characters (all of a shorter line) the last n
// must be the word, letter case ignored. The empty word matches any line.
bool LineMatchesWord(const std::string& line, const std::string& searchWord);

// Reads on from where the reader stands to the next line that matches; false at
// the physical end of the file ("El_Fin" is not an end here). matchLine is the
// line that matched.
bool FindNextMatch(CatalogReader& reader, const std::string& searchWord,
                   std::string& matchLine);

// The lines after a match: the first two whatever they hold, then up to the
// first "Simpre" (read but not taken), at most EntryLineLimit in all; the end of
// the file ends the entry too. The reader stands on the line after the last one
// read.
void ReadEntryLines(CatalogReader& reader, std::vector<std::string>& entryLines);
