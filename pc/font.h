// The 8x8 character font of the BIOS ROM (F000:FA6E): 8 row bytes per code for codes 0 to 127,
// row 0 at the top, bit 7 the leftmost pixel.
#pragma once

#include "pc/types.h"

extern const byte BiosFont[128 * 8];
