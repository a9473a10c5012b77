/*
 * Checks the text drawing, which takes 8x8 glyphs from the BIOS font, colours them row by row and
 * writes straight to the screen. SetUp pins glyphs for 'A' and the space into the font's memory,
 * so the results do not hang on the font's own shapes. It also fills the screen with 0x33, which
 * marks the pixels a call left alone.
 */
#include "demo/screen.h"
#include "demo/text.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A glyph of our own, pinned into the ROM font for code 'A': an L with a dot.
const byte Glyph[8] = {0x80, 0x80, 0x81, 0x80, 0x80, 0x80, 0xFF, 0x00};

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Pc);
        Set256();
        // The font starts at F000:FA6E with eight bytes a character, so row 0 of 'A' (65) is at
        // FA6E + 208h = FC76.
        for (int r = 0; r < 8; ++r) {
            *MK_FP(0xF000, static_cast<word>(0xFA6E + 8 * 'A' + r)) = Glyph[r];
            *MK_FP(0xF000, static_cast<word>(0xFA6E + 8 * ' ' + r)) = 0;
        }
        std::memset(VideoPtr, 0x33, FrameBytes);
    }
    static byte At(int x, int y) { return VideoPtr[y * 320 + x]; }
    TestHost Pc;
};

} // namespace

TEST_F(TextTest, FetchUnpacksRowsColumnByColumn) {
    GetBiosChar('A');
    for (int r = 0; r < 8; ++r) {
        for (int j = 0; j < 8; ++j) {
            // Column first, then row, with bit 7 as the leftmost column: row 2, 0x81, sets
            // Character[0][2] and Character[7][2].
            EXPECT_EQ(Character[j][r], (Glyph[r] >> (7 - j)) & 1) << j << "," << r;
        }
    }
    EXPECT_EQ(&Character[1][0] - &Character[0][0], 8) << "each column's rows lie together";
}

TEST_F(TextTest, RowsStepFromTheBeginColour) {
    struct Case {
        byte Bcol, Ecol;
        byte Rows[8];
    };
    // The step per row is (Ecol - Bcol) / 7, cut toward zero: 31 to 16 gives -15 / 7 = -2, and 0
    // to 6 gives 0. The end colour is reached only when the difference divides by 7.
    const Case cases[] = {
        {31, 16, {31, 29, 27, 25, 23, 21, 19, 17}}, {0, 14, {0, 2, 4, 6, 8, 10, 12, 14}},
        {0, 6, {0, 0, 0, 0, 0, 0, 0, 0}},           {9, 9, {9, 9, 9, 9, 9, 9, 9, 9}},
        {2, 0, {2, 2, 2, 2, 2, 2, 2, 2}},           {250, 5, {250, 215, 180, 145, 110, 75, 40, 5}},
    };
    for (const Case& c : cases) {
        std::memset(VideoPtr, 0x33, FrameBytes);
        PutChar('A', 100, 50, c.Bcol, c.Ecol);
        for (int r = 0; r < 8; ++r) {
            for (int j = 0; j < 8; ++j) {
                const bool set = ((Glyph[r] >> (7 - j)) & 1) != 0;
                EXPECT_EQ(At(100 + j, 50 + r), set ? c.Rows[r] : 0x33)
                    << int(c.Bcol) << "->" << int(c.Ecol) << " at " << j << "," << r;
            }
        }
    }
}

TEST_F(TextTest, BlankAndHighCodesDrawNothing) {
    PutChar(' ', 10, 10, 31, 16);
    // As a signed char 0xC4 is -60, outside the codes 0 to 127.
    PutChar(static_cast<signed char>(0xC4), 10, 10, 31, 16);
    for (int i = 0; i < FrameBytes; ++i) {
        ASSERT_EQ(VideoPtr[i], 0x33) << i;
    }
}

TEST_F(TextTest, ClearTakesBackExactlyTheGlyph) {
    PutChar('A', 20, 180, 31, 16);
    ClrChar('A', 20, 180);
    for (int r = 0; r < 8; ++r) {
        for (int j = 0; j < 8; ++j) {
            const bool set = ((Glyph[r] >> (7 - j)) & 1) != 0;
            // Clearing writes 0 to the glyph's set pixels; it does not bring back the 0x33 that
            // was there before.
            EXPECT_EQ(At(20 + j, 180 + r), set ? 0 : 0x33) << j << "," << r;
        }
    }
}

TEST_F(TextTest, CellPastTheBottomDropsItsLowerRows) {
    // Equal begin and end colours make the step 0, so every glyph pixel is 9 and can be counted
    // below.
    PutChar('A', 100, 196, 9, 9);
    EXPECT_EQ(At(100, 196), 9);
    EXPECT_EQ(At(107, 198), 9);
    // Rows 200 to 203 lie past the frame: nothing there was written (ASan watches the rest).
    int lit = 0;
    for (int i = 0; i < FrameBytes; ++i) {
        lit += VideoPtr[i] == 9 ? 1 : 0;
    }
    EXPECT_EQ(lit, 1 + 1 + 2 + 1); // rows 196 to 199 of the glyph
}
