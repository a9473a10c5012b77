// dsmplay ends a song where the silent walk says it starts over, for every order walk: the
// length by hand, the timeline's last row and a render's frames on two cards agree.
#include "music/kit.h"
#include "music/writer.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/dsm_kit_fixture.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/render.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Command numbers for the fifth field of Ev; the sixth holds the command's parameter. A -1 in the
// note, instrument or volume field leaves that item out of the event.
constexpr int Break = 0x0D, Jump = 0x0B, Speed = 0x0F;

// One order walk: Build fills an empty TestModule, and Ms is the length that the map, the timeline
// and the rendered files must all give.
struct Case {
    const char* Name;
    std::function<void(TestModule&)> Build;
    double Ms; // one pass, by hand: rows x ticks x 2500 / BPM
};

// Speed 6 at 125 BPM: a row lasts 120 ms.
const Case Cases[] = {
    {"break in the first pattern",
     [](TestModule& m) {
         // The row with the break still plays in full, so rows 0 to 10 count as 11.
         m.Pattern({{10, {Ev{0, -1, -1, -1, Break, 0x00}}}});
         m.Pattern({});
         m.Orders({0, 1});
     },
     (11 + 64) * 120.0},
    {"break on the last row of the last position",
     [](TestModule& m) {
         m.Pattern({});
         // With no position after this one the break leads back to the start, and since it sits on
         // row 63 it cuts nothing: both patterns give 64 rows.
         m.Pattern({{63, {Ev{1, -1, -1, -1, Break, 0x00}}}});
         m.Orders({0, 1});
     },
     128 * 120.0},
    {"jump back to 0",
     [](TestModule& m) {
         m.Pattern({});
         m.Pattern({{20, {Ev{0, -1, -1, -1, Jump, 0x00}}}});
         m.Orders({0, 0, 1});
     },
     (64 + 64 + 21) * 120.0},
    {"skipped entries, the last one among them",
     [](TestModule& m) {
         m.Pattern({});
         m.Pattern({{31, {Ev{0, -1, -1, -1, Break, 0x00}}}});
         // Order entries 0xFF and 0xFE take no time. After the break on row 31 only a skipped
         // entry is left, so the pass ends there.
         m.Orders({0, 0xFF, 1, 0xFE});
     },
     (64 + 32) * 120.0},
    {"a skipped entry first: the song starts over at the first that plays",
     [](TestModule& m) {
         m.Pattern({{3, {Ev{0, -1, -1, -1, Break, 0x00}}}});
         // Position 0 never plays, so the start to come back to is position 1.
         m.Orders({0xFF, 0, 0});
     },
     (4 + 4) * 120.0},
    {"skipped entries first, in the middle and last",
     [](TestModule& m) {
         m.Pattern({{3, {Ev{0, -1, -1, -1, Break, 0x00}}}});
         m.Pattern({});
         m.Orders({0xFE, 0x80, 0, 0xFF, 1, 0xFF});
     },
     (4 + 64) * 120.0},
    {"a jump to a skipped first entry",
     [](TestModule& m) {
         m.Pattern({});
         m.Pattern({{9, {Ev{0, -1, -1, -1, Jump, 0x00}}}});
         // The jump to position 0 slides on to position 1, where the song began, so the pass ends
         // and the last entry is never reached.
         m.Orders({0xFF, 0, 1, 0});
     },
     (64 + 10) * 120.0},
    {"thirty positions of an early break",
     [](TestModule& m) {
         m.Pattern({{4, {Ev{0, -1, -1, -1, Break, 0x00}}}});
         m.Orders(std::vector<byte>(30, 0));
     },
     30 * 5 * 120.0},
    {"jump forward, then a break past the end to row 5 of position 0",
     [](TestModule& m) {
         // The jump leads to position 2, so the 64 empty rows of position 1 must not be counted.
         // The later break lands on row 5 instead of row 0, and that still ends the pass.
         m.Pattern({{3, {Ev{0, -1, -1, -1, Jump, 0x02}}}});
         m.Pattern({});
         m.Pattern({{8, {Ev{0, -1, -1, -1, Break, 0x05}}}});
         m.Orders({0, 1, 2});
     },
     (4 + 9) * 120.0},
    {"break to a row of the next position",
     [](TestModule& m) {
         // The parameter is read as two decimal digits: 0x32 means row 32, which leaves rows 32 to
         // 63. Read as plain hex it would be row 50 and leave only 14.
         m.Pattern({{2, {Ev{0, -1, -1, -1, Break, 0x32}}}});
         m.Pattern({});
         m.Orders({0, 1});
     },
     (3 + 32) * 120.0},
    {"speed and BPM set on the first row",
     [](TestModule& m) {
         // The same command sets the speed with 3 and the BPM with 150, both in force from row 0:
         // 3 x 2500 / 150 = 50 ms a row, 3200 ms in all.
         m.Pattern({{0, {Ev{0, -1, -1, -1, Speed, 3}, Ev{1, -1, -1, -1, Speed, 150}}}});
         m.Orders({0});
     },
     64 * 3 * 2500.0 / 150},
};

// Reads four bytes, lowest first; the caller makes sure they exist. The top byte is cast before
// its shift because a value of 0x80 or more would not fit in an int.
std::uint32_t Le32(const std::vector<byte>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The time of the timeline's last line, as it prints it.
std::string LastTimelineMs(DSM* Module) {
    std::FILE* f = std::tmpfile();
    // This text can equal no printed time, so the comparison in the test fails with the reason in
    // view.
    if (f == nullptr)
        return "no temporary file";
    WriteTimeline(Module, -1, f);
    std::rewind(f);
    std::string last;
    char line[128];
    // Each line overwrites the one before, which leaves the last. Lines have to fit in 127
    // characters, or only the tail of a longer one would be kept.
    while (std::fgets(line, sizeof line, f) != nullptr)
        last = line;
    std::fclose(f);
    return last.substr(0, last.find(' '));
}

// Three decimals, as the timeline prints them, so the two can be compared as text: 3200 becomes
// "3200.000".
std::string TimelineMs(double Ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", Ms);
    return text;
}

} // namespace

TEST(DsmplaySongEnd, RenderEndsWhereTheTimelineEnds) {
    const std::string wav = ::testing::TempDir() + "dsmplay_song_end.wav";
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TestModule m;
        c.Build(m);
        ModuleFile file;
        file.Name = c.Name;
        file.Bytes = DSMWriteBytes(*m.get());

        TestHost host;
        PcPowerOn(host);
        DSMCard silent{};
        ASSERT_EQ(DSMInit(&silent), 0);
        const SongMap map = MapSong(m.get());
        const std::string timelineEnd = LastTimelineMs(m.get());
        // The kit is closed before the renders, which are given cards of their own; the map stays
        // usable because it is held by value.
        DSMDone();
        ASSERT_EQ(map.End, SongEnd::StartsOver);
        EXPECT_NEAR(map.Ms, c.Ms, 1e-6);
        EXPECT_EQ(timelineEnd, TimelineMs(c.Ms));

        // Rate is what the card is asked for, RealRate what the file must come out at: card 5 is
        // given 0 and renders at 44100.
        struct Card {
            byte Id;
            word Rate;
            std::uint32_t RealRate, FrameBytes;
        };
        for (const Card card : {Card{5, 0, 44100, 4}, Card{1, 8000, 8000, 1}}) {
            Options o;
            o.Out = wav;
            o.Quiet = true;
            DSMCard dsm{};
            dsm.CardID = card.Id;
            dsm.IOAddr = 0x220;
            dsm.IRQNum = 7;
            dsm.DRQNum = 1;
            dsm.MixRate = card.Rate;
            ASSERT_EQ(RenderModule(o, file, map, "", dsm, wav), 0);
            const std::vector<byte> b = FileBytes(wav);
            // An assertion, because Le32 below reads bytes 40 to 43 unchecked.
            ASSERT_GE(b.size(), 44u);
            // For the first case, 9000 ms, this gives 396,900 frames at 44100 Hz and 72,000 at
            // 8000 Hz.
            const auto frames =
                static_cast<std::uint32_t>(std::llround(c.Ms * card.RealRate / 1000));
            EXPECT_EQ(Le32(b, 40), frames * card.FrameBytes) << "card " << int(card.Id);
            // No pad byte is expected, as no case gives an odd data size: at 8000 Hz a row of 120
            // ms is 960 one-byte frames.
            EXPECT_EQ(b.size(), 44u + frames * card.FrameBytes);
        }
    }
    std::remove(wav.c_str());
}

// A song that never comes back to its start plays for the documented limit, and says so;
// --seconds chooses the length instead.
TEST(DsmplaySongEnd, SongThatNeverEndsStopsAtTheLimit) {
    TestModule m;
    m.Pattern({});
    // Position 1 jumps to itself after row 5, so position 0 is never reached again. The map holds
    // each row once: 64 + 6.
    m.Pattern({{5, {Ev{0, -1, -1, -1, Jump, 0x01}}}});
    m.Orders({0, 1});
    TestHost host;
    PcPowerOn(host);
    DSMCard silent{};
    ASSERT_EQ(DSMInit(&silent), 0);
    const SongMap map = MapSong(m.get());
    DSMDone();
    EXPECT_EQ(map.End, SongEnd::Repeats);
    EXPECT_EQ(map.Rows, 64 + 6);

    struct Case {
        double Seconds;
        bool Loop;
        double Ms;
        bool Limited;
    };
    for (const Case c : {Case{-1, false, LongestSong * 1000, true}, Case{5, false, 5000, false},
                         Case{7, true, 7000, false}}) {
        Options o;
        o.Seconds = c.Seconds;
        o.Loop = c.Loop;
        // Starts as the opposite of the expected answer, so the check below passes only if
        // PlayLength sets it.
        bool limited = !c.Limited;
        EXPECT_EQ(PlayLength(o, map, limited), c.Ms);
        EXPECT_EQ(limited, c.Limited);
    }
}
