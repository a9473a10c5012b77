// The colour text screen as a picture: 80 x 25 cells of 8 x 16 pixels, each glyph of the text
// font (host/portable/text_font.h) drawn with every row twice, in the 16 text colours.
#pragma once

#include "pc/types.h"

#include <cstdint>

inline constexpr int TextPixelWidth = 640;
inline constexpr int TextPixelHeight = 400;

// The text colour's red, green and blue (0 to 255): the standard 16, brown included.
void TextColourRgb(int colour, std::uint8_t* rgb);

// Draws the 80 x 25 cells (character, attribute byte pairs, as at B800:0000) into rgb,
// TextPixelWidth x TextPixelHeight x 3 bytes. Bit 7 of the attribute is the background's
// bright bit, as with blinking off.
void TextToRgb(const byte* cells, std::uint8_t* rgb);
