// A score table kept in a file.
#pragma once

#include <string>

// The score file: 43-byte records, no header; record n (from 1) at 43 * (n - 1).
constexpr int ScoreRecordSize = 43;
constexpr int ScoreNameOffset = 0, ScoreNameSize = 25;   // blank-padded name
constexpr int ScoreValueOffset = 25;                     // IEEE double, little-endian
constexpr int ScoreDateOffset = 33, ScoreDateSize = 10;  // mm-dd-yyyy
// The most records taken into the listing.
constexpr int ScoreTableLimit = 100;

// Stores the caller's score (replacing their old record) and lists the table.
void TopScores(double& score, std::string& fileName);
