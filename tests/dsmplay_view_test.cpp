// The pattern reader and the views' lines: the rows as the player reads them, and no line
// wider than any terminal, however narrow or short.
#include "music/player.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/pattern_rows.h"
#include "tools/dsmplay/view.h"

#include <gtest/gtest.h>

#include <regex>

TEST(DsmplayPatternRows, ReadAsThePlayerReadsThem) {
    TestModule m;
    // Row 0: channel 2 twice (the second replaces the first whole), channel 0 with every item;
    // row 1: a volume of 0x80 or more changes nothing, a note outside the format; row 2: an
    // event cut off by the data's end, and no rows after it.
    m.Pattern({{0, {Ev{2, 49, 3, 64, 0x0A, 0x0F}, Ev{2, 13}, Ev{0, 61, 12, 5, 0x0F, 0x1F}}},
               {1, {Ev{1, -1, -1, 0x90}, Ev{3, 97}}}});
    std::vector<byte> cut = PackRows({{0, {Ev{1, 1, 1, -1, 0x0C, 0x20}}}});
    cut.resize(4); // the flag, the note, the instrument, and half of the command
    m.RawPattern(cut);
    const PatternGrid grid = ReadPattern(m.get()->Patt[0]);
    EXPECT_EQ(RowText(0, grid[0], 0, 4),
              "00|C-5 12 05 F1F|... .. .. ...|C-1 .. .. ...|... .. .. ...");
    EXPECT_EQ(RowText(1, grid[1], 1, 3), "01|... .. .. ...|... .. .. ...|??? .. .. ...");
    EXPECT_EQ(RowText(2, grid[2], 2, 1), "02|... .. .. ...");
    const PatternGrid damaged = ReadPattern(m.get()->Patt[1]);
    EXPECT_EQ(RowText(0, damaged[0], 0, 2), "00|... .. .. ...|... .. .. ...");
    EXPECT_EQ(RowText(63, ReadPattern(nullptr)[63], 0, 1), "63|... .. .. ...");
}

TEST(DsmplayView, NoLineIsWiderThanTheTerminalAndTheHiddenChannelsAreCounted) {
    TestModule m;
    m.Song().NumChannels = 16;
    EvRow full;
    for (int c = 0; c < 16; ++c)
        full.push_back(Ev{c, 49 + c, 1, 64, 0x0A, 0x0F});
    EvRows rows;
    for (int r = 0; r < 64; ++r)
        rows.emplace_back(r, full);
    m.Pattern(rows);
    m.Inst();
    m.Orders({0});
    DSMGetMusicInfo()->PatternNumber = 0;
    DSMGetMusicInfo()->PatternRow = 30;
    DSMGetMusicInfo()->OrderLength = 1;
    const std::regex escape("\x1b\\[[0-9;]*m");
    for (const int width : {1, 2, 10, 17, 18, 31, 40, 80, 200, 300}) {
        for (const int height : {1, 2, 3, 4, 8, 24}) {
            for (int views = 1; views < 8; ++views) {
                ViewScreen v;
                v.Pattern = (views & 1) != 0;
                v.Meters = (views & 2) != 0;
                v.Info = (views & 4) != 0;
                v.First = 99; // kept in range
                ViewFrame f;
                f.Module = m.get();
                f.Header = std::string(500, 'h');
                f.Status = std::string(500, 's');
                const std::vector<std::string> lines = ViewLines(v, f, width, height);
                ASSERT_EQ(lines.size(), static_cast<std::size_t>(height));
                for (const std::string& line : lines)
                    ASSERT_LT(std::regex_replace(line, escape, "").size(),
                              static_cast<std::size_t>(width))
                        << width << "x" << height << " views " << views << ": " << line;
                const int shown = std::max(1, (width - 4) / 14);
                if (v.Pattern && !v.Info && height - (v.Meters ? 4 : 2) >= 2 && width >= 40 &&
                    shown < 16) {
                    const std::string hidden = "(+" + std::to_string(16 - shown) + " channels)";
                    EXPECT_NE(lines[1].find(hidden), std::string::npos)
                        << width << ": " << lines[1];
                    EXPECT_EQ(v.First, 16 - shown);
                }
            }
        }
    }
}

TEST(DsmplayView, SongInfoMarksTheOrderPlayingAndScrollsToItsLastLine) {
    TestModule m;
    m.Pattern({});
    for (int k = 0; k < 30; ++k)
        m.Inst();
    m.Orders({0, 0x80, 0});
    DSMGetMusicInfo()->OrderLength = 3;
    DSMGetMusicInfo()->OrderPosition = 2;
    ViewScreen v;
    v.Info = true;
    ViewFrame f;
    f.Module = m.get();
    f.Status = "status";
    std::vector<std::string> lines = ViewLines(v, f, 80, 10);
    EXPECT_EQ(lines[2], "orders: 00  80 [00]");
    EXPECT_EQ(lines[9], "status");
    v.Scroll = 1000; // kept to the last page: 33 lines of info, 8 shown
    lines = ViewLines(v, f, 80, 10);
    EXPECT_EQ(v.Scroll, 33 - 8);
    EXPECT_EQ(lines[8].substr(0, 4), " 30 ");
    v.Scroll = -5;
    lines = ViewLines(v, f, 80, 10);
    EXPECT_EQ(v.Scroll, 0);
}
