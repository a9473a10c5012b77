#include "host/portable/terminal_cp437.h"
#include "host/portable/text_font.h"
#include "host/portable/text_rgb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Pixel(const byte* glyph, int x, int y) {
    return (glyph[y] & (0x80 >> x)) != 0;
}

// Whether any pixel of the glyph's edge is set: top, bottom, left or right.
bool EdgeSet(const byte* glyph, byte line) {
    for (int i = 0; i < 8; i++) {
        if ((line == LineUp && Pixel(glyph, i, 0)) || (line == LineDown && Pixel(glyph, i, 7)) ||
            (line == LineLeft && Pixel(glyph, 0, i)) || (line == LineRight && Pixel(glyph, 7, i)))
            return true;
    }
    return false;
}

} // namespace

// Each line-drawing character reaches exactly the edges its lines run to, so that it joins
// its neighbours and nothing else.
TEST(TextFont, LinesReachTheirEdgesOnly) {
    for (int c = 0xB3; c <= 0xDA; c++) {
        const byte lines = Cp437Lines(static_cast<byte>(c));
        ASSERT_NE(lines, 0) << std::hex << c;
        for (byte line : {LineUp, LineDown, LineLeft, LineRight})
            EXPECT_EQ(EdgeSet(TextGlyph(static_cast<byte>(c)), line), (lines & line) != 0)
                << "code " << std::hex << c << ", line " << int{line};
    }
}

// Where a line crosses an edge it lies at the same place in every character (column or row
// 3 for a single line, 2 and 5 for a double one), so that a frame's corners, edges and
// crossings meet.
TEST(TextFont, LinesMeetAcrossCells) {
    const byte horizontal = TextGlyph(0xC4)[3];  // ─ in row 3
    const byte doubleTop = TextGlyph(0xCD)[2];   // ═ in rows 2 and 5
    const byte vertical = TextGlyph(0xB3)[0];    // │ in column 3
    const byte doubleSides = TextGlyph(0xBA)[0]; // ║ in columns 2 and 5
    EXPECT_EQ(horizontal, 0xFF);
    EXPECT_EQ(doubleTop, 0xFF);
    EXPECT_EQ(TextGlyph(0xCD)[5], 0xFF);
    EXPECT_EQ(vertical, 0x10);
    EXPECT_EQ(doubleSides, 0x24);
    for (int c : {0xDA, 0xBF, 0xC0, 0xD9, 0xC5}) { // single corners and the crossing
        const byte* g = TextGlyph(static_cast<byte>(c));
        EXPECT_TRUE(Pixel(g, 3, 3)) << std::hex << c;
        EXPECT_TRUE(Pixel(g, 3, 0) || Pixel(g, 3, 7)) << std::hex << c;
    }
    for (int c : {0xC9, 0xBB, 0xC8, 0xBC}) { // double corners: each edge crossed at 2 and 5
        const byte* g = TextGlyph(static_cast<byte>(c));
        const int edgeRow = Pixel(g, 2, 0) ? 0 : 7;
        EXPECT_EQ(g[edgeRow], 0x24) << std::hex << c;
    }
}

// Letters keep their shape under a mark: "ä" is "a" with its dots, "Ä" the capital's rows
// under them.
TEST(TextFont, AccentedLettersAreTheirBaseLetters) {
    const byte* a = TextGlyph('a');
    const byte* aUmlaut = TextGlyph(0x84);
    for (int y = 2; y < 8; y++)
        EXPECT_EQ(aUmlaut[y], a[y]) << y;
    EXPECT_NE(aUmlaut[0], 0);
    EXPECT_EQ(TextGlyph(0x8E)[7], TextGlyph('A')[6]);
    EXPECT_NE(TextGlyph(0x8E)[0], 0);
}

// Every cell is drawn in its attribute's colours, each glyph row twice: a full block in the
// foreground, a blank in the background, bright backgrounds included.
TEST(TextRgb, CellsInTheirColours) {
    std::vector<byte> cells(80 * 25 * 2, 0);
    cells[0] = 0xDB; // full block, light red on blue
    cells[1] = 0x1C;
    cells[2] = ' '; // blank on bright white
    cells[3] = 0xF0;
    cells[(24 * 80 + 79) * 2] = 0xDF; // upper half block, yellow on brown
    cells[(24 * 80 + 79) * 2 + 1] = 0x6E;
    std::vector<std::uint8_t> rgb(std::size_t{TextPixelWidth} * TextPixelHeight * 3);
    TextToRgb(cells.data(), rgb.data());
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &rgb[(std::size_t(y) * TextPixelWidth + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(0, 0), 0xFF5555);
    EXPECT_EQ(at(7, 15), 0xFF5555);
    EXPECT_EQ(at(8, 0), 0xFFFFFF);
    EXPECT_EQ(at(639, 384), 0xFFFF55); // the block's top half, in rows 0 to 7 of 16
    EXPECT_EQ(at(639, 391), 0xFFFF55);
    EXPECT_EQ(at(639, 392), 0xAA5500); // brown below it
    EXPECT_EQ(at(100, 100), 0x000000);
}
