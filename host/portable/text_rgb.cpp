/*
 * Turns character and attribute pairs into RGB pixels: the 16 colours are worked out once per
 * call, then each cell's glyph bits pick between its two colours.
 */
#include "host/portable/text_rgb.h"

#include "host/portable/text_console.h"
#include "host/portable/text_font.h"

#include <cstddef>

void TextColourRgb(int colour, std::uint8_t* rgb) {
    // Bit 3 lifts both levels: colour 1 gives 00 00 AA, colour 9 gives 55 55 FF.
    const std::uint8_t low = colour & 8 ? 0x55 : 0;
    const std::uint8_t high = colour & 8 ? 0xFF : 0xAA;
    rgb[0] = colour & 4 ? high : low;
    rgb[1] = colour & 2 ? high : low;
    rgb[2] = colour & 1 ? high : low;
    if (colour == 6) // brown: the green halved
        rgb[1] = 0x55;
}

void TextToRgb(const byte* cells, std::uint8_t* rgb) {
    std::uint8_t colours[16][3];
    for (int c = 0; c < 16; c++)
        TextColourRgb(c, colours[c]);
    for (int row = 0; row < ConsoleRows; row++) {
        for (int column = 0; column < ConsoleColumns; column++) {
            const byte* cell = cells + (row * ConsoleColumns + column) * 2;
            const byte* glyph = TextGlyph(cell[0]);
            const std::uint8_t* fore = colours[cell[1] & 0x0F];
            // Attribute 1E hex is colour 14 on colour 1.
            const std::uint8_t* back = colours[cell[1] >> 4];
            for (int y = 0; y < 16; y++) {
                // The cell's pixel row starts here: row 1, column 2, y 3 gives (19 * 640 + 16) * 3
                // = byte 36528.
                std::uint8_t* out =
                    rgb + ((row * 16 + y) * TextPixelWidth + column * 8) * std::ptrdiff_t{3};
                const byte bits = glyph[y / 2];
                for (int x = 0; x < 8; x++, out += 3) {
                    const std::uint8_t* colour = bits & (0x80 >> x) ? fore : back;
                    out[0] = colour[0];
                    out[1] = colour[1];
                    out[2] = colour[2];
                }
            }
        }
    }
}
