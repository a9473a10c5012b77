// The 8x8 character font of the BIOS ROM (F000:FA6E): 8 row bytes per code for codes 0 to 127,
// row 0 at the top, bit 7 the leftmost pixel.
#pragma once

#include "pc/types.h"

extern const byte BiosFont[128 * 8];

// One glyph row drawn as eight characters, 'X' for a set pixel, leftmost pixel first.
constexpr byte FontRow(const char (&row)[9]) {
    byte bits = 0;
    for (int i = 0; i < 8; ++i)
        if (row[i] == 'X')
            bits = static_cast<byte>(bits | (0x80 >> i));
    return bits;
}
