// The character set of the colour text mode as the window draws it: 8x8 glyphs for all 256
// codes of code page 437. Codes 0 to 127 are the BIOS ROM's font (pc/font.h); the upper half,
// our own design in the same style, holds the accented letters made from those glyphs, the
// box-drawing characters (whose lines run to the cell's edges, so that neighbours join),
// shades and blocks, and the symbols and Greek letters.
#pragma once

#include "pc/types.h"

// The glyph's 8 rows, top first, bit 7 the leftmost pixel.
const byte* TextGlyph(byte code);
