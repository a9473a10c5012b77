// Text in the BIOS ROM's 8x8 font, drawn straight onto the screen with its rows shaded
// from one colour towards another.
#pragma once

#include "pc/types.h"

#include <cstdint>

// The glyph fetched last, Character[column][row]: 1 where its pixel is set, else 0.
extern byte Character[8][8];

// Fetches the glyph of code Chr from the ROM font at F000:FA6E + 8 * Chr (16-bit offset).
void GetBiosChar(std::int16_t Chr);
// Draws the glyph's set pixels with its top-left at (x, y); row r gets colour
// bcol + r * ((ecol - bcol) / 7). Codes 128 to 255 (a negative ch) have no glyph and
// draw nothing. Pixels past the frame's end are dropped.
void PutChar(signed char ch, std::int16_t x, std::int16_t y, byte bcol, byte ecol);
// Stores 0 at exactly the pixels PutChar would set.
void ClrChar(signed char ch, std::int16_t x, std::int16_t y);
