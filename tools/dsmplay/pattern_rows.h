// A pattern's rows as a tracker shows them: each channel's event in a fixed-width cell,
// "C-4 01 40 A0F", with "..." for what the event does not carry.
#pragma once

#include "music/dsm.h"

#include <array>
#include <cstdio>
#include <string>

inline constexpr int PatternRowCount = 64;
inline constexpr int CellWidth = 13; // "C-4 01 40 A0F"

// One channel's event in a row; absent items are 0 (note, instrument) or false.
struct PatternCell {
    byte Note = 0, Inst = 0, Volume = 0, Command = 0, Param = 0;
    bool HasVolume = false, HasCommand = false;
};

using PatternRow = std::array<PatternCell, 16>;
using PatternGrid = std::array<PatternRow, PatternRowCount>;

// The 64 rows of a pattern, read as the player reads them: a later event for a channel in a
// row replaces the earlier one whole, an event cut off by the data's end is dropped, and rows
// past the end are empty. A null pattern (one the module lacks) is 64 empty rows.
PatternGrid ReadPattern(const DSMPatt* pattern);

// The cell: note (C-4, C#4; "???" for a value outside 1-96), instrument and volume in
// decimal, command and parameter in hex.
std::string CellText(const PatternCell& cell);

// A row as a listing and the view print it: the row number, then "|" and the cell of each of
// the channels from first, count of them.
std::string RowText(int index, const PatternRow& row, int first, int count);

// dsmplay --info --patterns: every pattern of m, each row of it with all of the song's
// channels.
void PrintPatterns(const DSM& m, std::FILE* out);
