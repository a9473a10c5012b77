// The player on values the format does not allow, and the published playing state.
#include "music/player.h"
#include "music/player_internal.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> TimelineLines(TestModule& M, double Seconds = -1) {
    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Out = open_memstream(&Text, &Size);
    WriteTimeline(M.get(), Seconds, Out);
    std::fclose(Out);
    std::istringstream In(std::string(Text, Size));
    std::free(Text);
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

Ev Cmd(int Ch, int Command, int Param) {
    return Ev{.Ch = Ch, .Cmd = Command, .Par = Param};
}

Ev Note(int Ch, int N, int Inst, int Command = -1, int Param = 0) {
    return Ev{.Ch = Ch, .Note = N, .Inst = Inst, .Cmd = Command, .Par = Param};
}

TEST(MusicPlayerEdge, NotePeriodRule) {
    struct Case {
        int Note;
        std::uint32_t Rate;
        word Period;
    };
    const Case Cases[] = {
        {49, 8363, 428}, {61, 8363, 214}, {49, 16726, 214},
        {1, 8363, 6848}, {96, 8363, 28},  {96, 16726, 28}, // 14, raised to the lowest period
        {1, 4000, 6848},                                   // 14317, lowered to the highest
        {1, 874, 6848},                                    // 65525 still fits 16 bits
        {1, 873, 0},                                       // 65590 does not: no period
        {49, 0, 0},      {0, 8363, 0},    {97, 8363, 0},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(DSMNotePeriod(c.Note, c.Rate), c.Period) << c.Note << " at " << c.Rate;
    EXPECT_EQ(DSMPeriodClock / DSMNotePeriod(49, 8363), 8363u);
    EXPECT_EQ(DSMPeriodClock / DSMNotePeriod(61, 8363), 16726u);
}

TEST(MusicPlayerEdge, StartStopAndPublishedState) {
    TestModule M;
    M.Song().NumChannels = 3;
    M.Song().ChanMap[1] = 0x10;
    M.Song().ChanMap[2] = 0xA0;
    M.Orders({0});
    M.Inst();
    M.Pattern({{0, {Ev{.Ch = 2, .Note = 49, .Inst = 1, .Cmd = 0x08, .Par = 0x30}}}});
    ASSERT_EQ(DSMPlayMusic(M.get()), 0);
    DSMMusicInfo* Info = DSMGetMusicInfo();
    EXPECT_TRUE(DSMMusicPlaying());
    EXPECT_EQ(Info->OrderPosition, 0);
    EXPECT_EQ(Info->BreakFlag, 2);
    EXPECT_EQ(Info->ActiveTracks, 3);
    EXPECT_EQ(Info->OrderLength, 1);
    EXPECT_EQ(DSMVoices[1].Balance, 0x10);
    EXPECT_EQ(DSMVoices[2].Balance, 0xA0);
    DSMPlayerTick();
    EXPECT_EQ(Info->BreakFlag, 0);
    EXPECT_EQ(DSMVoices[2].Balance, 0x30);
    EXPECT_TRUE(DSMVoices[2].Playing);
    EXPECT_EQ(DSMGetMusicInfo(), Info);
    DSMStopMusic();
    EXPECT_FALSE(DSMMusicPlaying());
    EXPECT_FALSE(DSMVoices[2].Playing);
    DSMPlayerTick(); // ignored while stopped
    EXPECT_EQ(Info->PatternRow, 0);
    EXPECT_NE(DSMPlayMusic(nullptr), 0);
}

TEST(MusicPlayerEdge, JumpBeyondTheListShowsForItsRowAndSyncMarksDoNotJump) {
    TestModule M;
    M.Orders({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    M.Pattern({{0, {Cmd(0, 0x0B, 0x85)}}, {1, {Cmd(0, 0x0B, 0x7F)}}});
    DSMPlayMusic(M.get());
    const DSMMusicInfo& Info = *DSMGetMusicInfo();
    for (int Tick = 0; Tick < 6; ++Tick)
        DSMPlayerTick();
    EXPECT_EQ(Info.SyncMark, 5);
    EXPECT_EQ(Info.OrderPosition, 0);
    for (int Tick = 0; Tick < 6; ++Tick) {
        DSMPlayerTick();
        EXPECT_EQ(Info.OrderPosition, 127) << "tick " << Tick;
    }
    DSMPlayerTick();
    EXPECT_EQ(Info.OrderPosition, 0);
    EXPECT_EQ(Info.PatternRow, 0);
    DSMStopMusic();
}

TEST(MusicPlayerEdge, AllSkippedOrderListPlaysNothingAndStaysStill) {
    TestModule M;
    M.Orders({0x80, 0xFF, 0xFE});
    M.Pattern({{0, {Cmd(0, 0x0B, 1)}}});
    EXPECT_TRUE(TimelineLines(M).empty());
    EXPECT_TRUE(TimelineLines(M, 2.0).empty());
    DSMPlayMusic(M.get());
    for (int Tick = 0; Tick < 500; ++Tick)
        DSMPlayerTick();
    EXPECT_EQ(DSMGetMusicInfo()->OrderPosition, 0);
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 0);
    DSMStopMusic();
}

TEST(MusicPlayerEdge, MissingAndShortPatternsPlayEmptyRows) {
    TestModule M;
    M.Orders({0, 5, 1});
    M.Pattern({{0, {Cmd(0, 0x0D, 0)}}});
    // Row 0 holds a speed change, row 1 an event cut off after its note: the data ends there.
    M.RawPattern({0x10, 0x0F, 0x03, 0x00, 0x90, 49});
    const std::vector<std::string> Lines = TimelineLines(M);
    ASSERT_EQ(Lines.size(), 1u + 64u + 64u + 1u);
    EXPECT_EQ(Lines[1], "120.000 1 5 0 6 125");
    EXPECT_EQ(Lines[64], "7680.000 1 5 63 6 125");
    EXPECT_EQ(Lines[65], "7800.000 2 1 0 3 125");
    EXPECT_EQ(Lines[66], "7860.000 2 1 1 3 125");
    EXPECT_EQ(Lines[128], "11580.000 2 1 63 3 125");
    EXPECT_EQ(Lines[129], "11640.000 0 0 0 3 125");
}

TEST(MusicPlayerEdge, OddSongFields) {
    struct Case {
        word NumOrders;
        word NumChannels;
        byte InitTempo;
        byte InitBPM;
        byte OrderLength, ActiveTracks, Tempo, BPM;
    };
    const Case Cases[] = {
        // No orders: one entry. No channels: none played.
        {0, 0, 6, 125, 1, 0, 6, 125},
        // 200 orders: the list holds 128. 20 channels: 16. Speed above 31 kept.
        {200, 20, 40, 125, 128, 16, 40, 125},
        // InitBPM 0 and below 32 tick at BPM 32; 256 orders have a low byte of 0.
        {256, 4, 6, 0, 1, 4, 6, 32},
        {3, 4, 6, 31, 3, 4, 6, 32},
    };
    for (const Case& c : Cases) {
        TestModule M;
        M.Orders({0});
        M.Song().NumOrders = c.NumOrders;
        M.Song().NumChannels = c.NumChannels;
        M.Song().InitTempo = c.InitTempo;
        M.Song().InitBPM = c.InitBPM;
        M.Pattern({{0, {Cmd(15, 0x0F, 0x50)}}});
        DSMPlayMusic(M.get());
        const DSMMusicInfo& Info = *DSMGetMusicInfo();
        EXPECT_EQ(Info.OrderLength, c.OrderLength) << c.NumOrders;
        EXPECT_EQ(Info.ActiveTracks, c.ActiveTracks) << c.NumChannels;
        EXPECT_EQ(Info.Tempo, c.Tempo);
        EXPECT_EQ(Info.BPM, c.BPM) << int{c.InitBPM};
        DSMStopMusic();
    }
    // Channel 15 is played when 20 are asked for; with 0 its speed change is ignored.
    for (word Channels : {word{20}, word{0}}) {
        TestModule M;
        M.Orders({0});
        M.Song().NumChannels = Channels;
        M.Pattern({{0, {Cmd(15, 0x0F, 0x50)}}});
        DSMPlayMusic(M.get());
        DSMPlayerTick();
        EXPECT_EQ(DSMGetMusicInfo()->BPM, Channels == 20 ? 0x50 : 125);
        DSMStopMusic();
    }
}

// Finetunes compound on the channel's rate: a long run of the highest one saturates the rate
// and the pitch stays at the top instead of wrapping round to a low one.
TEST(MusicPlayerEdge, CompoundedFinetunesStopAtTheTop) {
    TestModule M;
    M.Song().InitTempo = 1;
    M.Inst(InstSpec{.MidCRate = 65535});
    EvRows Start = {{0, {Ev{.Note = 49, .Inst = 1, .Cmd = 0x0E, .Par = 0x57}}}};
    EvRows Finetunes;
    for (int Row = 0; Row < 64; ++Row) {
        if (Row > 0)
            Start.push_back({Row, {Cmd(0, 0x0E, 0x57)}});
        Finetunes.push_back({Row, {Cmd(0, 0x0E, 0x57)}});
    }
    M.Pattern(Start);
    M.Pattern(Finetunes);
    M.Orders({0, 1});
    ASSERT_EQ(DSMPlayMusic(M.get()), 0);
    std::uint32_t Last = 0;
    for (int Row = 0; Row < 128; ++Row) {
        DSMPlayerTick();
        ASSERT_GE(DSMPlay.Chan[0].Rate, Last) << "row " << Row;
        Last = DSMPlay.Chan[0].Rate;
    }
    EXPECT_EQ(Last, 1u << 24);
    EXPECT_EQ(DSMPlay.Chan[0].Period, DSMNotePeriod(49, 1u << 24));
    EXPECT_NE(DSMPlay.Chan[0].Period, 0);
    DSMStopMusic();
}

// A song started while another plays silences the voices the new one does not use: they
// would go on reading the old module's samples.
TEST(MusicPlayerEdge, NewSongStopsTheOldSongsExtraVoices) {
    TestModule Old;
    Old.Song().NumChannels = 8;
    Old.Inst();
    EvRow Notes;
    for (int Ch = 0; Ch < 8; ++Ch)
        Notes.push_back(Ev{.Ch = Ch, .Note = 49, .Inst = 1});
    Old.Pattern({{0, Notes}});
    Old.Orders({0});
    ASSERT_EQ(DSMPlayMusic(Old.get()), 0);
    DSMPlayerTick();
    for (int Ch = 0; Ch < 8; ++Ch)
        ASSERT_TRUE(DSMVoices[Ch].Playing) << Ch;

    TestModule New; // 4 channels
    New.Pattern({});
    New.Orders({0});
    ASSERT_EQ(DSMPlayMusic(New.get()), 0);
    for (int Ch = 0; Ch < 8; ++Ch)
        EXPECT_FALSE(DSMVoices[Ch].Playing) << Ch;
    DSMStopMusic();
}

TEST(MusicPlayerEdge, IgnoredNotesAndInstruments) {
    TestModule M;
    M.Song().NumChannels = 2;
    M.Orders({0});
    M.Inst({.Volume = 40});
    M.Pattern({
        {0, {Ev{.Ch = 0, .Note = 97, .Inst = 1}, Ev{.Ch = 1, .Note = 49}}}, // no instrument yet
        {1, {Ev{.Ch = 0, .Note = 49, .Inst = 7}}}, // instrument 7 does not exist: keeps 1
        {2, {Ev{.Ch = 0, .Note = 61, .Inst = 0xFF, .Vol = 0x90}}},
    });
    M.Song().InitTempo = 1;
    DSMPlayMusic(M.get());
    DSMPlayerTick();
    EXPECT_FALSE(DSMVoices[0].Playing);
    EXPECT_EQ(DSMVoices[0].Volume, 40);
    EXPECT_FALSE(DSMVoices[1].Playing);
    DSMPlayerTick();
    EXPECT_TRUE(DSMVoices[0].Playing);
    EXPECT_EQ(DSMVoices[0].Period, 428);
    DSMPlayerTick();
    EXPECT_EQ(DSMVoices[0].Period, 214);
    EXPECT_EQ(DSMVoices[0].Volume, 40);
    DSMStopMusic();
}

// A sample offset plays on in the voice's own sample: an instrument given without a note
// changes the channel's instrument, not what the voice plays. A voice with no sample yet
// starts the channel's instrument.
TEST(MusicPlayerEdge, SampleOffsetKeepsTheVoicesSample) {
    struct Case {
        const char* Name;
        EvRows Rows;
        int Sample; // instrument whose sample the voice holds after the last row
        bool Playing;
        std::uint32_t Position;
    };
    const Case Cases[] = {
        {"instrument and offset on one row",
         {{0, {Note(0, 49, 1)}}, {1, {Ev{.Inst = 2, .Cmd = 0x09, .Par = 2}}}},
         1,
         true,
         512},
        {"instrument on one row, offset on the next",
         {{0, {Note(0, 49, 1)}}, {1, {Ev{.Inst = 2}}}, {2, {Cmd(0, 0x09, 3)}}},
         1,
         true,
         768},
        {"a note takes the new instrument first",
         {{0, {Note(0, 49, 1)}}, {1, {Note(0, 49, 2, 0x09, 1)}}},
         2,
         true,
         256},
        {"no sample yet", {{0, {Ev{.Inst = 2, .Cmd = 0x09, .Par = 1}}}}, 2, true, 256},
        // Silent, as when the sample runs out: the voice keeps its own sample.
        {"beyond the voice's sample, within the instrument's",
         {{0, {Note(0, 49, 1)}}, {1, {Ev{.Inst = 2, .Cmd = 0x09, .Par = 5}}}},
         1,
         false,
         0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TestModule M;
        M.Song().NumChannels = 1;
        M.Song().InitTempo = 1;
        M.Inst({.Length = 1024});
        M.Inst({.Length = 4096});
        M.Pattern(c.Rows);
        M.Orders({0});
        ASSERT_EQ(DSMPlayMusic(M.get()), 0);
        for (std::size_t Row = 0; Row < c.Rows.size(); ++Row)
            DSMPlayerTick();
        const DSMVoice& Voice = DSMVoices[0];
        EXPECT_EQ(Voice.Inst, M.get()->Inst[c.Sample - 1]);
        EXPECT_EQ(Voice.Playing, c.Playing);
        EXPECT_EQ(Voice.Position, c.Position);
        EXPECT_EQ(DSMPlay.Chan[0].Inst, M.get()->Inst[1]);
        DSMStopMusic();
    }
}

TEST(MusicPlayerEdge, TimelineLimitsAndLoops) {
    TestModule M;
    M.Orders({0});
    M.Pattern({{1, {Cmd(0, 0x0D, 0)}}});
    // Timed: every row starting before 0.5 s, over the start again.
    const std::vector<std::string> Timed = TimelineLines(M, 0.5);
    ASSERT_EQ(Timed.size(), 5u);
    EXPECT_EQ(Timed[2], "240.000 0 0 0 6 125");
    EXPECT_EQ(Timed[4], "480.000 0 0 0 6 125");

    // Position 1 jumps to itself: the song never gets back to 0, and the timeline ends where
    // the rows would repeat.
    TestModule Loop;
    Loop.Orders({0, 1});
    Loop.Pattern({{0, {Cmd(0, 0x0D, 0)}}});
    Loop.Pattern({{1, {Cmd(0, 0x0B, 1)}}});
    const std::vector<std::string> Lines = TimelineLines(Loop);
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[3], "360.000 1 1 0 6 125");
}

// Random song fields and pattern bytes: the player reads only what exists and every tick
// ends. Run under the sanitizers this catches any read beyond the data.
TEST(MusicPlayerEdge, SurvivesRandomModules) {
    std::mt19937 Random(1234);
    auto Byte = [&] { return static_cast<byte>(Random() & 0xFF); };
    for (int Round = 0; Round < 200; ++Round) {
        TestModule M;
        std::vector<byte> Orders(1 + Random() % 8);
        for (byte& o : Orders)
            o = static_cast<byte>(Random() % 4 == 0 ? Byte() : Random() % 6);
        M.Orders(Orders);
        M.Song().NumOrders = static_cast<word>(Random() % 3 == 0 ? Random() : Orders.size());
        M.Song().NumChannels = static_cast<word>(Random() % 20);
        M.Song().InitTempo = static_cast<byte>(Random() % 8);
        M.Song().InitBPM = Byte();
        for (int i = 0; i < 3; ++i)
            M.Inst({.MidCRate = static_cast<word>(Random()),
                    .Volume = Byte(),
                    .Length = static_cast<std::uint32_t>(Random() % 600),
                    .Flags = DSMInstSigned});
        for (int p = 0; p < 4; ++p) {
            std::vector<byte> Data(Random() % 300);
            for (byte& b : Data)
                b = Random() % 3 == 0 ? 0 : Byte();
            M.RawPattern(Data);
        }
        DSMPlayMusic(M.get());
        for (int Tick = 0; Tick < 400; ++Tick) {
            DSMPlayerTick();
            const DSMMusicInfo& Info = *DSMGetMusicInfo();
            ASSERT_LE(Info.PatternRow, 63);
            ASSERT_TRUE(Info.OrderPosition < Info.OrderLength || Info.BreakFlag == 2);
        }
        DSMStopMusic();
    }
}

} // namespace
