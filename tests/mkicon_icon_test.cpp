// The desktop icon: the title picture's file read as the display shows it, and the square
// from its middle made smaller by averaging.
#include "tools/mkassets/pcx.h"
#include "tools/mkicon/icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 320x200 picture whose columns from Split on are colour 1, the rest colour 0.
std::vector<byte> SplitPicture(int Split, const Palette& Pal) {
    std::vector<byte> px(320 * 200, 0);
    for (int y = 0; y < 200; y++)
        for (int x = Split; x < 320; x++)
            px[static_cast<std::size_t>(y * 320 + x)] = 1;
    return EncodePcx(320, 200, px, Pal);
}

Palette TwoColours() {
    Palette pal{};
    pal[0] = 255; // colour 0: red, at the table's full 8 bits
    pal[5] = 128; // colour 1: blue at half
    return pal;
}

} // namespace

TEST(MkiconIcon, DecodesInTheDisplaysColours) {
    const RgbPicture p = DecodePicture(SplitPicture(160, TwoColours()));
    ASSERT_EQ(p.W, 320);
    ASSERT_EQ(p.H, 200);
    // 255 >> 2 = 63 shows as 255; 128 >> 2 = 32 as 32 * 255 / 63 = 129.
    const std::size_t left = 0, right = (199 * 320 + 319) * 3;
    EXPECT_EQ(p.Rgb[left], 255);
    EXPECT_EQ(p.Rgb[left + 2], 0);
    EXPECT_EQ(p.Rgb[right], 0);
    EXPECT_EQ(p.Rgb[right + 2], 129);
}

TEST(MkiconIcon, FilesWithoutAWholePictureGiveNone) {
    std::vector<byte> file = SplitPicture(160, TwoColours());
    const struct {
        const char* What;
        std::size_t Keep;
    } cases[] = {{"empty", 0}, {"header only", 128}, {"half the pixels", 128 + 800}};
    for (const auto& c : cases) {
        std::vector<byte> cut(file.begin(), file.begin() + static_cast<long>(c.Keep));
        EXPECT_EQ(DecodePicture(cut).W, 0) << c.What;
    }
}

TEST(MkiconIcon, AveragesTheMiddleSquare) {
    // The square is columns 40 to 279. Split at 100: a 4-pixel icon's first column covers
    // source columns 40-99 (60 of colour 0), the others colour 1; at 16 px, column 4 covers
    // columns 100-114, all colour 1, and column 3 covers 85-99, all colour 0.
    const RgbPicture p = DecodePicture(SplitPicture(100, TwoColours()));
    const RgbPicture four = IconOf(p, 4);
    ASSERT_EQ(four.Rgb.size(), 4u * 4 * 3);
    EXPECT_EQ(four.Rgb[0], 255);
    EXPECT_EQ(four.Rgb[3], 0);
    EXPECT_EQ(four.Rgb[5], 129);
    // Split at 130: the 4-pixel icon's second column (100-159) is half and half.
    const RgbPicture half = IconOf(DecodePicture(SplitPicture(130, TwoColours())), 4);
    EXPECT_EQ(half.Rgb[3], 128); // (255 * 30 + 0 * 30) / 60, rounded
    EXPECT_EQ(half.Rgb[5], 65);  // 129 / 2, rounded
    // Every row of the square is the same: no row of the picture is left out or doubled.
    const RgbPicture sixteen = IconOf(p, 16);
    for (int y = 1; y < 16; y++)
        for (int x = 0; x < 16 * 3; x++)
            ASSERT_EQ(sixteen.Rgb[static_cast<std::size_t>(y * 48 + x)], sixteen.Rgb[x]);
    EXPECT_EQ(sixteen.Rgb[3 * 3], 255);
    EXPECT_EQ(sixteen.Rgb[4 * 3], 0);
}

TEST(MkiconIcon, EnlargesForIconsLargerThanTheSquare) {
    // At 480 px each source column of the square is two icon columns wide: split at 100,
    // source column 99 (square column 59) is icon columns 118 and 119, column 100 is 120.
    // At 512 px, icon column 128 covers square columns 60.0 to 60.47: all colour 1; icon
    // column 127 covers 59.53 to 60.0: all colour 0.
    const RgbPicture p = DecodePicture(SplitPicture(100, TwoColours()));
    const RgbPicture twice = IconOf(p, 480);
    ASSERT_EQ(twice.Rgb.size(), 480u * 480 * 3);
    EXPECT_EQ(twice.Rgb[119 * 3], 255);
    EXPECT_EQ(twice.Rgb[120 * 3], 0);
    EXPECT_EQ(twice.Rgb[120 * 3 + 2], 129);
    const RgbPicture large = IconOf(p, 512);
    const std::size_t bottom = std::size_t{511} * 512 * 3;
    EXPECT_EQ(large.Rgb[bottom + 127 * 3], 255);
    EXPECT_EQ(large.Rgb[bottom + 128 * 3 + 2], 129);
}
