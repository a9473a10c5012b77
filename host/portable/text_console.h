// A program's standard output on the colour text screen, as DOS's console writes it: each byte
// into the cell at the cursor in light grey on black, the cursor moving on.
#pragma once

#include "pc/types.h"

#include <cstddef>

inline constexpr int ConsoleColumns = 80;
inline constexpr int ConsoleRows = 25;
inline constexpr byte ConsoleAttribute = 0x07;

struct ConsoleCursor {
    int Column = 0; // 0-79
    int Row = 0;    // 0-24
};

// Writes bytes at the cursor into the text screen (B800:0000). CR goes to column 0; LF goes to
// column 0 of the next row, as the C library's text mode turned it into CR LF; BS goes one
// column back within the row; BEL shows nothing; every other byte is a code page 437
// character. Past column 79 the text goes on in the next row; below row 24 the screen scrolls
// up a row and the new bottom row is blank.
void ConsoleWrite(ConsoleCursor& cursor, const byte* bytes, std::size_t count);
