#include "host/portable/text_font.h"

#include "pc/font.h"

#include <array>
#include <cstring>

namespace {

using Glyph = std::array<byte, 8>;

// The glyph tables' short name for FontRow.
constexpr byte R(const char (&row)[9]) {
    return FontRow(row);
}

Glyph Lower(char c) {
    Glyph g{};
    std::memcpy(g.data(), BiosFont + static_cast<unsigned char>(c) * 8, 8);
    return g;
}

// Marks over or under a letter, two rows each (the second may be blank).
enum class Mark { Diaeresis, Acute, Grave, Circumflex, Ring, Tilde, Cedilla };

std::array<byte, 2> MarkRows(Mark m) {
    switch (m) {
    case Mark::Diaeresis:
        return {R(".XX.XX.."), 0};
    case Mark::Acute:
        return {R("...XX..."), R("..XX....")};
    case Mark::Grave:
        return {R(".XX....."), R("..XX....")};
    case Mark::Circumflex:
        return {R("..XX...."), R(".X..X...")};
    case Mark::Ring:
        return {R("..XX...."), R(".X..X...")};
    case Mark::Tilde:
        return {R(".XX.X..."), R("X..X....")};
    default: // cedilla, under the letter
        return {R("...XX..."), 0};
    }
}

// A small letter with a mark: the letter's rows 2 to 7 (the dot of i, in row 0, goes), the
// mark in rows 0 and 1; a cedilla takes row 7.
Glyph Small(char c, Mark m) {
    Glyph g = Lower(c);
    const auto mark = MarkRows(m);
    if (m == Mark::Cedilla) {
        g[7] = mark[0];
        return g;
    }
    g[0] = mark[0];
    g[1] = mark[1];
    return g;
}

// A capital with a mark: the letter's rows 0 and 2 to 6 in rows 2 to 7 (its row 1 dropped),
// the mark's first row in row 0 over a blank row 1; a cedilla takes row 7 under rows 0 to 6.
Glyph Capital(char c, Mark m) {
    const Glyph letter = Lower(c);
    Glyph g{};
    const auto mark = MarkRows(m);
    if (m == Mark::Cedilla) {
        for (int i = 0; i < 7; i++)
            g[i] = letter[i];
        g[7] = mark[0];
        return g;
    }
    g[0] = mark[0];
    const int rows[] = {0, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; i++)
        g[2 + i] = letter[rows[i]];
    return g;
}

Glyph Rows(const char (&r0)[9], const char (&r1)[9], const char (&r2)[9], const char (&r3)[9],
           const char (&r4)[9], const char (&r5)[9], const char (&r6)[9], const char (&r7)[9]) {
    return {R(r0), R(r1), R(r2), R(r3), R(r4), R(r5), R(r6), R(r7)};
}

// A box-drawing character from the weight of its arms: 0 none, 1 single, 2 double. Code page
// 437 gives the left and right arms one weight, and the up and down arms one weight.
// Single lines lie in column and row 3, double ones in 2 and 5; where two double lines meet,
// the outer one bends and the inner ones stop at each other.
Glyph Box(int up, int down, int left, int right) {
    Glyph g{};
    const int vertical = up > down ? up : down;
    const int horizontal = left > right ? left : right;
    auto set = [&g](int x, int y) { g[y] = static_cast<byte>(g[y] | (0x80 >> x)); };
    // How far a line of an up or down arm in column x reaches: up to row "to" going up, from
    // row "from" going down. It meets a single horizontal line (or the other arm) in row 3; a
    // single line goes through both of a double pair, or stops at the nearer one where the
    // pair runs on to both sides; of a double pair, the line on the side that has an arm stops
    // at the nearer line, the other one runs to the farther.
    auto verticalReach = [&](int x, bool upwards) {
        if (horizontal < 2)
            return 3;
        const bool stops = vertical == 1 ? left != 0 && right != 0 : (x < 3 ? left : right) != 0;
        return upwards == stops ? 2 : 5;
    };
    // The same for the lines of the left and right arms, in row y.
    auto horizontalReach = [&](int y, bool leftwards) {
        if (vertical < 2)
            return 3;
        const bool stops = horizontal == 1 ? up != 0 && down != 0 : (y < 3 ? up : down) != 0;
        return leftwards == stops ? 2 : 5;
    };
    const int singleLine[] = {3};
    const int doubleLines[] = {2, 5};
    auto lines = [&](int weight) {
        return weight == 1 ? std::pair<const int*, int>{singleLine, 1}
                           : std::pair<const int*, int>{doubleLines, 2};
    };
    if (up != 0) {
        const auto [at, n] = lines(up);
        for (int i = 0; i < n; i++)
            for (int y = 0; y <= verticalReach(at[i], true); y++)
                set(at[i], y);
    }
    if (down != 0) {
        const auto [at, n] = lines(down);
        for (int i = 0; i < n; i++)
            for (int y = verticalReach(at[i], false); y < 8; y++)
                set(at[i], y);
    }
    if (left != 0) {
        const auto [at, n] = lines(left);
        for (int i = 0; i < n; i++)
            for (int x = 0; x <= horizontalReach(at[i], true); x++)
                set(x, at[i]);
    }
    if (right != 0) {
        const auto [at, n] = lines(right);
        for (int i = 0; i < n; i++)
            for (int x = horizontalReach(at[i], false); x < 8; x++)
                set(x, at[i]);
    }
    return g;
}

// Up, down, left and right weights of 0xB3 to 0xDA.
constexpr int BoxArms[40][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

Glyph Pattern(byte even, byte odd) {
    Glyph g{};
    for (int y = 0; y < 8; y++)
        g[y] = y % 2 == 0 ? even : odd;
    return g;
}

Glyph Block(int top, int bottom, byte bits) {
    Glyph g{};
    for (int y = top; y <= bottom; y++)
        g[y] = bits;
    return g;
}

std::array<Glyph, 128> MakeUpperHalf() {
    std::array<Glyph, 128> u{};
    auto at = [&u](int code) -> Glyph& { return u[static_cast<std::size_t>(code - 128)]; };
    using M = Mark;
    // Accented letters and the letters of the other languages.
    at(0x80) = Capital('C', M::Cedilla);
    at(0x81) = Small('u', M::Diaeresis);
    at(0x82) = Small('e', M::Acute);
    at(0x83) = Small('a', M::Circumflex);
    at(0x84) = Small('a', M::Diaeresis);
    at(0x85) = Small('a', M::Grave);
    at(0x86) = Small('a', M::Ring);
    at(0x87) = Small('c', M::Cedilla);
    at(0x88) = Small('e', M::Circumflex);
    at(0x89) = Small('e', M::Diaeresis);
    at(0x8A) = Small('e', M::Grave);
    at(0x8B) = Small('i', M::Diaeresis);
    at(0x8C) = Small('i', M::Circumflex);
    at(0x8D) = Small('i', M::Grave);
    at(0x8E) = Capital('A', M::Diaeresis);
    at(0x8F) = Capital('A', M::Ring);
    at(0x90) = Capital('E', M::Acute);
    at(0x91) = Rows("........", "........", "XXX.XX..", "..XX..X.", "XXXXXXX.", "X.XX....",
                    "XXX.XXX.", "........");
    at(0x92) = Rows("..XXXXX.", ".XX.X...", "XX..X...", "XXXXXXX.", "XX..X...", "XX..X...",
                    "XX..XXX.", "........");
    at(0x93) = Small('o', M::Circumflex);
    at(0x94) = Small('o', M::Diaeresis);
    at(0x95) = Small('o', M::Grave);
    at(0x96) = Small('u', M::Circumflex);
    at(0x97) = Small('u', M::Grave);
    at(0x98) = Small('y', M::Diaeresis);
    at(0x99) = Capital('O', M::Diaeresis);
    at(0x9A) = Capital('U', M::Diaeresis);
    at(0x9B) = Rows("...X....", ".XXXXX..", "XX.X....", "XX.X....", "XX.X....", ".XXXXX..",
                    "...X....", "........");
    at(0x9C) = Rows("..XXX...", ".XX..X..", ".XX.....", "XXXXX...", ".XX.....", ".XX...X.",
                    "XXXXXX..", "........");
    at(0x9D) = Rows("XX..XX..", "XX..XX..", ".XXXX...", "XXXXXX..", "..XX....", "XXXXXX..",
                    "..XX....", "........");
    at(0x9E) = Rows("XXXX....", "XX.XX...", "XX.XX.X.", "XXXX.XXX", "XX...X..", "XX...X..",
                    "XX....XX", "........");
    at(0x9F) = Rows("...XXX..", "..XX....", "..XX....", ".XXXX...", "..XX....", "..XX....",
                    "..XX....", "XXX.....");
    at(0xA0) = Small('a', M::Acute);
    at(0xA1) = Small('i', M::Acute);
    at(0xA2) = Small('o', M::Acute);
    at(0xA3) = Small('u', M::Acute);
    at(0xA4) = Small('n', M::Tilde);
    at(0xA5) = Capital('N', M::Tilde);
    at(0xA6) = Rows(".XXXX...", "....XX..", ".XXXXX..", "XX..XX..", ".XXXXX..", "........",
                    "XXXXXX..", "........");
    at(0xA7) = Rows(".XXXX...", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", "........",
                    "XXXXXX..", "........");
    at(0xA8) = Rows("..XX....", "........", "..XX....", "..XX....", "...XX...", "XX..XX..",
                    ".XXXX...", "........");
    at(0xA9) = Rows("........", "........", "XXXXXX..", "XX......", "XX......", "........",
                    "........", "........");
    at(0xAA) = Rows("........", "........", "XXXXXX..", "....XX..", "....XX..", "........",
                    "........", "........");
    at(0xAB) = Rows("X....X..", "X...X...", "X..X....", "..X.XX..", ".X....X.", "X....X..",
                    "....XXX.", "........");
    at(0xAC) = Rows("X....X..", "X...X...", "X..X....", "..X.X.X.", ".X.X..X.", "X..XXXX.",
                    "......X.", "........");
    at(0xAD) = Rows("..XX....", "........", "..XX....", "..XX....", ".XXXX...", ".XXXX...",
                    "..XX....", "........");
    at(0xAE) = Rows("........", "..XX..XX", ".XX..XX.", "XX..XX..", ".XX..XX.", "..XX..XX",
                    "........", "........");
    at(0xAF) = Rows("........", "XX..XX..", ".XX..XX.", "..XX..XX", ".XX..XX.", "XX..XX..",
                    "........", "........");
    // Shades, box drawing and blocks.
    at(0xB0) = Pattern(R("X...X..."), R("..X...X."));
    at(0xB1) = Pattern(R("X.X.X.X."), R(".X.X.X.X"));
    at(0xB2) = Pattern(R(".XXX.XXX"), R("XX.XXX.X"));
    for (int i = 0; i < 40; i++)
        at(0xB3 + i) = Box(BoxArms[i][0], BoxArms[i][1], BoxArms[i][2], BoxArms[i][3]);
    at(0xDB) = Block(0, 7, 0xFF);
    at(0xDC) = Block(4, 7, 0xFF);
    at(0xDD) = Block(0, 7, 0xF0);
    at(0xDE) = Block(0, 7, 0x0F);
    at(0xDF) = Block(0, 3, 0xFF);
    // Greek letters and mathematics.
    at(0xE0) = Rows("........", "........", ".XXX.XX.", "XX.XXX..", "XX..X...", "XX.XXX..",
                    ".XXX.XX.", "........");
    at(0xE1) = Rows(".XXXX...", "XX..XX..", "XX.XX...", "XX..XX..", "XX..XX..", "XX.XX...",
                    "XX......", "XX......");
    at(0xE2) = Rows("XXXXXX..", "XX..XX..", "XX......", "XX......", "XX......", "XX......",
                    "XX......", "........");
    at(0xE3) = Rows("........", "........", "XXXXXXX.", ".XX.XX..", ".XX.XX..", ".XX.XX..",
                    ".XX.XX..", "........");
    at(0xE4) = Rows("XXXXXX..", "XX...X..", ".XX.....", "..XX....", ".XX.....", "XX...X..",
                    "XXXXXX..", "........");
    at(0xE5) = Rows("........", "........", ".XXXXXX.", "XX.XX...", "XX.XX...", "XX.XX...",
                    ".XXX....", "........");
    at(0xE6) = Rows("........", "........", "XX..XX..", "XX..XX..", "XX..XX..", "XXXXX...",
                    "XX......", "XX......");
    at(0xE7) = Rows("........", "........", ".XXXXXX.", "XX.XX...", "...XX...", "...XX...",
                    "...XX...", "........");
    at(0xE8) = Rows("XXXXXX..", "..XX....", ".XXXX...", "XX..XX..", ".XXXX...", "..XX....",
                    "XXXXXX..", "........");
    at(0xE9) = Rows(".XXXX...", "XX..XX..", "XX..XX..", "XXXXXX..", "XX..XX..", "XX..XX..",
                    ".XXXX...", "........");
    at(0xEA) = Rows(".XXXX...", "XX..XX..", "XX..XX..", "XX..XX..", ".XXXX...", ".X..X...",
                    "XXX.XXX.", "........");
    at(0xEB) = Rows("..XXX...", ".XX.....", "..XX....", ".XXXXX..", "XX..XX..", "XX..XX..",
                    ".XXXX...", "........");
    at(0xEC) = Rows("........", "........", ".XX.XX..", "XX.X.XX.", "XX.X.XX.", ".XX.XX..",
                    "........", "........");
    at(0xED) = Rows(".....XX.", "....XX..", ".XXXXXX.", "XX.XX.XX", "XX.XX.XX", ".XXXXXX.",
                    ".XX.....", "XX......");
    at(0xEE) = Rows("..XXX...", ".XX.....", "XX......", "XXXXX...", "XX......", ".XX.....",
                    "..XXX...", "........");
    at(0xEF) = Rows(".XXXX...", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..", "XX..XX..",
                    "XX..XX..", "........");
    at(0xF0) = Rows("........", "XXXXXX..", "........", "XXXXXX..", "........", "XXXXXX..",
                    "........", "........");
    at(0xF1) = Rows("..XX....", "..XX....", "XXXXXX..", "..XX....", "..XX....", "........",
                    "XXXXXX..", "........");
    at(0xF2) = Rows(".XX.....", "..XX....", "...XX...", "..XX....", ".XX.....", "........",
                    "XXXXXX..", "........");
    at(0xF3) = Rows("...XX...", "..XX....", ".XX.....", "..XX....", "...XX...", "........",
                    "XXXXXX..", "........");
    at(0xF4) = Rows("....XXX.", "...XX.XX", "...XX.XX", "...XX...", "...XX...", "...XX...",
                    "...XX...", "...XX...");
    at(0xF5) = Rows("...XX...", "...XX...", "...XX...", "...XX...", "XX.XX...", "XX.XX...",
                    ".XXX....", "........");
    at(0xF6) = Rows("........", "..XX....", "........", "XXXXXX..", "........", "..XX....",
                    "........", "........");
    at(0xF7) = Rows("........", ".XXX.XX.", "XX.XXX..", "........", ".XXX.XX.", "XX.XXX..",
                    "........", "........");
    at(0xF8) = Rows(".XXX....", "XX.XX...", "XX.XX...", ".XXX....", "........", "........",
                    "........", "........");
    at(0xF9) = Rows("........", "........", "........", "..XX....", "..XX....", "........",
                    "........", "........");
    at(0xFA) = Rows("........", "........", "........", "........", "..XX....", "........",
                    "........", "........");
    at(0xFB) = Rows("....XXXX", "....XX..", "....XX..", "....XX..", "XX..XX..", ".XX.XX..",
                    "..XXXX..", "...XXX..");
    at(0xFC) = Rows("XX.XX...", ".XX.XX..", ".XX.XX..", ".XX.XX..", "........", "........",
                    "........", "........");
    at(0xFD) = Rows(".XXX....", "...XX...", "..XX....", ".XX.....", ".XXXX...", "........",
                    "........", "........");
    at(0xFE) = Rows("........", "........", "..XXXX..", "..XXXX..", "..XXXX..", "..XXXX..",
                    "........", "........");
    return u;
}

} // namespace

const byte* TextGlyph(byte code) {
    static const std::array<Glyph, 128> upper = MakeUpperHalf();
    if (code < 128)
        return BiosFont + code * 8;
    return upper[static_cast<std::size_t>(code - 128)].data();
}
