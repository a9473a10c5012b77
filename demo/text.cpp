#include "demo/text.h"

#include "demo/screen.h"
#include "pc/pc.h"

byte Character[8][8];

namespace {

constexpr word FontSegment = 0xF000;
constexpr word FontOffset = 0xFA6E;

// Stores the colour of each row at the glyph's set pixels.
template <typename RowColour> void DrawGlyph(std::int16_t x, std::int16_t y, RowColour colour) {
    byte* screen = VideoPtr;
    for (int r = 0; r < 8; ++r) {
        const byte col = colour(r);
        for (int j = 0; j < 8; ++j) {
            if (Character[j][r] != 0) {
                // Quirk: a 16-bit offset, so a pixel past a row's end lands on the next row.
                const word off =
                    static_cast<word>(static_cast<word>(y + r) * 320u + static_cast<word>(x + j));
                StoreFramePixel(screen, off, col);
            }
        }
    }
}

} // namespace

void GetBiosChar(std::int16_t Chr) {
    const word glyph = static_cast<word>(FontOffset + 8 * static_cast<word>(Chr));
    for (int r = 0; r < 8; ++r) {
        const byte row = *MK_FP(FontSegment, static_cast<word>(glyph + r));
        byte mask = 0x80;
        for (int j = 0; j < 8; ++j) {
            Character[j][r] = (row & mask) != 0 ? 1 : 0;
            mask = static_cast<byte>(mask >> 1);
        }
    }
}

void PutChar(signed char ch, std::int16_t x, std::int16_t y, byte bcol, byte ecol) {
    if (ch < 0) {
        return;
    }
    GetBiosChar(ch);
    // Quirk: the step is truncated toward zero: from 31 to 16 it is (16 - 31) / 7 = -2, so the
    // last row is 17, not 16.
    const std::int16_t d = static_cast<std::int16_t>((ecol - bcol) / 7);
    DrawGlyph(x, y, [&](int r) { return static_cast<byte>(bcol + r * d); });
}

void ClrChar(signed char ch, std::int16_t x, std::int16_t y) {
    if (ch < 0) {
        return;
    }
    GetBiosChar(ch);
    DrawGlyph(x, y, [](int) { return byte{0}; });
}
