// The demo's pictures as files: PCX headers, run-length coding read by the demo's rules, the
// shared palette, repeatable output, and the BIOS font's glyphs.
#include "pc/font.h"
#include "tests/support/dsm_bytes.h"
#include "tools/mkassets/art_palette.h"
#include "tools/mkassets/art_scenes.h"
#include "tools/mkassets/pcx.h"
#include "tools/mkassets/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

int Word(const std::vector<byte>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// The demo's reading: skip 128 header bytes, then markers 0xC0-0xFF give runs of the next
// byte and any other byte is one pixel, until Size pixels are filled. Also returns where the
// coded data ended and whether every row ended exactly at a row's end.
struct Decoded {
    std::vector<byte> Px;
    std::size_t End = 0;
    bool RunsKeepToRows = true;
};

Decoded DecodeLikeDemo(const std::vector<byte>& File, int W, int H) {
    Decoded d;
    const std::size_t Size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    std::size_t At = 128;
    auto Next = [&]() -> byte { return At < File.size() ? File[At++] : byte{255}; };
    while (d.Px.size() < Size) {
        const byte B = Next();
        const std::size_t RowLeft = static_cast<std::size_t>(W) - d.Px.size() % W;
        if ((B & 0xC0) == 0xC0) {
            const byte V = Next();
            if (static_cast<std::size_t>(B & 0x3F) > RowLeft)
                d.RunsKeepToRows = false;
            for (int k = 0; k < (B & 0x3F) && d.Px.size() < Size; ++k)
                d.Px.push_back(V);
        } else {
            d.Px.push_back(B);
        }
    }
    d.End = At;
    return d;
}

struct PictureFile {
    const char* Name;
    Canvas (*Draw)();
    int W, H;
};

const PictureFile Files[] = {{"leka.tav", DrawTitle, 320, 200},
                             {"galzarit.tav", DrawSpace, 320, 200},
                             {"bambrz.tav", DrawBamboo, 320, 200},
                             {"city.tav", DrawCity, 320, 200},
                             {"kakka.tav", DrawSprite, 32, 32}};

// Named after the process too: ctest runs each test in a process of its own, side by side.
fs::path FreshDir(const std::string& Name) {
    const fs::path Dir = fs::path(::testing::TempDir()) / (Name + "_" + std::to_string(getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    return Dir;
}

// The pictures are made once for the whole file; drawing them takes a moment under sanitizers.
class MadePictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Dir = FreshDir("mkassets_pictures_a");
        ASSERT_TRUE(MakePictures(Dir.string()));
    }
    static fs::path Dir;
};
fs::path MadePictures::Dir;

double Luma(const Palette& pal, int i) {
    const std::size_t k = static_cast<std::size_t>(i) * 3;
    return 0.299 * pal[k] + 0.587 * pal[k + 1] + 0.114 * pal[k + 2];
}

} // namespace

TEST_F(MadePictures, HeadersDescribeEightBitOnePlanePictures) {
    for (const PictureFile& f : Files) {
        SCOPED_TRACE(f.Name);
        const std::vector<byte> b = FileBytes(Dir / f.Name);
        ASSERT_GT(b.size(), 128u + 769u);
        EXPECT_EQ(b[0], 10);
        EXPECT_EQ(b[1], 5);
        EXPECT_EQ(b[2], 1);
        EXPECT_EQ(b[3], 8);
        EXPECT_EQ(Word(b, 4), 0);
        EXPECT_EQ(Word(b, 6), 0);
        EXPECT_EQ(Word(b, 8), f.W - 1);
        EXPECT_EQ(Word(b, 10), f.H - 1);
        EXPECT_EQ(Word(b, 12), 300);
        EXPECT_EQ(Word(b, 14), 300);
        EXPECT_EQ(b[65], 1);
        EXPECT_EQ(Word(b, 66), f.W);
        EXPECT_EQ(Word(b, 68), 1);
    }
}

TEST_F(MadePictures, DemoDecodingGivesThePictureThenTheColourTable) {
    const Palette Pal = DemoPalette();
    for (const PictureFile& f : Files) {
        SCOPED_TRACE(f.Name);
        const std::vector<byte> b = FileBytes(Dir / f.Name);
        const Decoded d = DecodeLikeDemo(b, f.W, f.H);
        EXPECT_EQ(d.Px, f.Draw().Px);
        EXPECT_TRUE(d.RunsKeepToRows);
        // Nothing between the coded pixels and the table but the 0x0C byte.
        ASSERT_EQ(d.End + 1 + 768, b.size());
        EXPECT_EQ(b[d.End], 0x0C);
        EXPECT_TRUE(std::equal(Pal.begin(), Pal.end(), b.end() - 768));
    }
}

TEST_F(MadePictures, TwoRunsWriteTheSameBytes) {
    const fs::path Other = FreshDir("mkassets_pictures_b");
    ASSERT_TRUE(MakePictures(Other.string()));
    for (const PictureFile& f : Files)
        EXPECT_EQ(FileBytes(Dir / f.Name), FileBytes(Other / f.Name)) << f.Name;
}

TEST_F(MadePictures, PicturesUseManyColoursAndTheSpriteSitsOnBlack) {
    for (const PictureFile& f : Files) {
        const std::vector<byte> Px = f.Draw().Px;
        const std::set<byte> Used(Px.begin(), Px.end());
        EXPECT_GT(Used.size(), f.W == 320 ? 40u : 8u) << f.Name;
    }
    const std::vector<byte> Bob = DrawSprite().Px;
    for (int i : {0, 31, 31 * 32, 32 * 32 - 1})
        EXPECT_EQ(Bob[static_cast<std::size_t>(i)], 0) << "corner " << i;
    EXPECT_NE(Bob[16 * 32 + 16], 0);
}

TEST(MkassetsPictures, WritesThatCannotBeDoneFail) {
    EXPECT_FALSE(MakePictures((fs::path(::testing::TempDir()) / "no/such/folder").string()));
    const fs::path Dir = FreshDir("mkassets_pictures_c");
    EXPECT_FALSE(WritePcx((Dir / "short.pcx").string(), 4, 4, std::vector<byte>(15, 1), Palette{}));
    EXPECT_FALSE(fs::exists(Dir / "short.pcx"));
}

TEST(MkassetsPictures, RowsAreCodedInRunsThatStopAtTheRowEnd) {
    struct Case {
        const char* What;
        int W, H;
        std::vector<byte> Px;
        std::vector<byte> Coded;
    };
    const std::vector<byte> Long(64, 7);
    const Case Cases[] = {
        {"single low bytes stay bare", 2, 1, {5, 0xBF}, {5, 0xBF}},
        {"a high byte alone becomes a run of one", 2, 1, {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
        {"a run of 64 is split at 63", 64, 1, Long, {0xFF, 7, 7}},
        {"equal rows are not joined", 2, 2, {3, 3, 3, 3}, {0xC2, 3, 0xC2, 3}},
    };
    const Palette Pal{};
    for (const Case& c : Cases) {
        const std::vector<byte> b = EncodePcx(c.W, c.H, c.Px, Pal);
        const std::vector<byte> Body(b.begin() + 128, b.end() - 769);
        EXPECT_EQ(Body, c.Coded) << c.What;
        EXPECT_EQ(DecodeLikeDemo(b, c.W, c.H).Px, c.Px) << c.What;
    }
}

TEST(MkassetsPictures, PaletteRules) {
    const Palette Pal = DemoPalette();
    EXPECT_EQ(Pal[0], 0);
    EXPECT_EQ(Pal[1], 0);
    EXPECT_EQ(Pal[2], 0);
    // The cube's points: bright on black.
    EXPECT_GT(Luma(Pal, CubeColour), 180.0);
    // The text ramp brightens from 16 to 31, and its darkest used row (17) still shows.
    for (int i = 17; i <= 31; ++i)
        EXPECT_GT(Luma(Pal, i), Luma(Pal, i - 1)) << "entry " << i;
    EXPECT_GT(Luma(Pal, 17), 20.0);
    // Every component keeps its meaning after the shift to 6 bits.
    for (std::size_t k = 0; k < Pal.size(); ++k)
        EXPECT_EQ(Pal[k] % 4, 0) << "component " << k;
}

TEST(MkassetsPictures, FontGlyphs) {
    auto Glyph = [](int Code) {
        return std::vector<byte>(BiosFont + Code * 8, BiosFont + Code * 8 + 8);
    };
    const std::vector<byte> Blank(8, 0);
    EXPECT_EQ(Glyph(' '), Blank);
    EXPECT_EQ(Glyph(0), Blank);
    // Every printable character has its own shape.
    std::set<std::vector<byte>> Seen;
    for (int c = 33; c <= 126; ++c) {
        EXPECT_NE(Glyph(c), Blank) << "code " << c;
        EXPECT_TRUE(Seen.insert(Glyph(c)).second) << "code " << c << " repeats a glyph";
    }
    // "A": a peak at the top, a bar across row 4, bit 7 the leftmost pixel.
    EXPECT_EQ(Glyph('A'), (std::vector<byte>{0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}));
    EXPECT_EQ(Glyph('$')[0], 0x30);
}
