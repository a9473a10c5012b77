// The player against per-row and per-tick traces of small modules, written by hand from the
// playing rules (tests/data/traces).
#include "music/player.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The trace's lines without its comments.
std::string Expected(const std::string& Name) {
    std::ifstream In(std::string(SOURCE_DIR) + "/tests/data/traces/" + Name + ".txt");
    EXPECT_TRUE(In) << Name;
    std::string Out, Line;
    // Blank lines go too, and each kept line gets its own newline, so a trace compares equal
    // whether or not the file ends in one.
    while (std::getline(In, Line))
        if (!Line.empty() && Line[0] != '#')
            Out += Line + "\n";
    return Out;
}

// The rows of the song as text, one line each. The tests here leave Seconds at -1, which sets no
// time limit: the timeline runs until the song starts over or its rows would repeat.
std::string Timeline(TestModule& M, double Seconds = -1) {
    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Out = open_memstream(&Text, &Size);
    WriteTimeline(M.get(), Seconds, Out);
    // Text and Size hold the complete output only once the stream is closed, so the string is
    // built after this; the buffer itself is malloc'ed and has to be freed here.
    std::fclose(Out);
    std::string Result(Text, Size);
    std::free(Text);
    return Result;
}

// Plays Ticks ticks and writes each channel's voice after every tick; a stand-in mixer moves
// each playing voice on by one byte between ticks.
std::string VoiceTrace(TestModule& M, int Ticks) {
    DSMPlayMusic(M.get());
    std::ostringstream Out;
    for (int Tick = 0; Tick < Ticks; ++Tick) {
        DSMPlayerTick();
        Out << Tick;
        for (int ch = 0; ch < DSMGetMusicInfo()->ActiveTracks; ++ch) {
            DSMVoice& v = DSMVoices[ch];
            // A byte would print as a character, hence the int. Each channel adds three fields:
            // period, volume, and position or '-' for a silent voice.
            Out << ' ' << v.Period << ' ' << int{v.Volume} << ' ';
            if (v.Playing)
                Out << v.Position++;
            else
                Out << '-';
        }
        Out << '\n';
    }
    // The voices are global and refer to the module's instruments, and the caller's module is
    // destroyed before the next case.
    DSMStopMusic();
    return Out.str();
}

Ev Cmd(int Ch, int Command, int Param) {
    return Ev{.Ch = Ch, .Cmd = Command, .Par = Param};
}

// Trace is both the file name, without .txt, and the label of a failure.
struct RowCase {
    const char* Trace;
    std::function<void(TestModule&)> Build;
};

// Patterns are numbered from 0 in the order they are added, and M.Orders refers to those numbers.
const RowCase RowCases[] = {
    {"walk_skips",
     [](TestModule& M) {
         M.Orders({0, 0xFF, 1});
         M.Pattern({{1, {Cmd(0, 0x0D, 0)}}});
         M.Pattern({{0, {Cmd(0, 0x0D, 0)}}});
     }},
    {"walk_jumps",
     [](TestModule& M) {
         // Position 0 plays pattern 3, which jumps to position 2; row 1 there jumps to position 1,
         // whose jump to 127 lies beyond the list and leads back to 0. Position 3 is never
         // reached.
         M.Orders({3, 2, 1, 0});
         M.Pattern({});                          // 0, position 3
         M.Pattern({{1, {Cmd(0, 0x0B, 1)}}});    // 1, position 2
         M.Pattern({{0, {Cmd(0, 0x0B, 0x7F)}}}); // 2, position 1
         M.Pattern({{0, {Cmd(0, 0x0B, 2)}}});    // 3, position 0
     }},
    {"walk_breaks",
     [](TestModule& M) {
         // The events sit where breaks land when the parameter is read as two decimal digits: 0x32
         // is row 32, 0x3F is 3 * 10 + 15 = 45. Those on rows 5 and 31 would reveal a landing too
         // early.
         M.Orders({0, 1, 2});
         M.Pattern({{0, {Cmd(0, 0x0D, 0x32)}}});
         M.Pattern({{5, {Cmd(0, 0x0F, 2)}}, {31, {Cmd(0, 0x0D, 0)}}, {32, {Cmd(0, 0x0D, 0x3F)}}});
         M.Pattern({{45, {Cmd(0, 0x0D, 0xFF)}}});
     }},
    {"walk_jump_break",
     [](TestModule& M) {
         // Jump and break share a row in both channel orders: jump first in pattern 0, break first
         // in pattern 3. Pattern 1 has two jumps on one row.
         M.Orders({0, 1, 2, 3});
         M.Pattern({{0, {Cmd(0, 0x0B, 2), Cmd(1, 0x0D, 5)}}});
         M.Pattern({{0, {Cmd(0, 0x0B, 3), Cmd(3, 0x0B, 0)}}});
         M.Pattern({});
         M.Pattern({{5, {Cmd(0, 0x0D, 0x10), Cmd(2, 0x0B, 1)}}});
     }},
    {"walk_speed",
     [](TestModule& M) {
         // Low parameters set the ticks per row, high ones the BPM, with 0x1F and 0x20 on either
         // side of the border. A change counts for its own row: row 1 has 3 ticks at BPM 80, 3 *
         // 2500 / 80 = 93.75 ms.
         M.Orders({0});
         M.Pattern({{0, {Cmd(0, 0x0F, 3)}},
                    {1, {Cmd(0, 0x0F, 0x50)}},
                    {2, {Cmd(0, 0x0F, 0x1F)}},
                    {3, {Cmd(0, 0x0F, 1)}},
                    {4, {Cmd(0, 0x0F, 0)}},
                    {5, {Cmd(0, 0x0F, 0x20), Cmd(1, 0x0F, 2)}},
                    {6, {Cmd(0, 0x0F, 0xFF), Cmd(1, 0x0D, 0)}}});
     }},
    {"walk_tempo0",
     [](TestModule& M) {
         M.Song().InitTempo = 0;
         M.Orders({0});
         M.Pattern({{2, {Cmd(0, 0x0D, 0)}}});
     }},
    {"walk_channels",
     [](TestModule& M) {
         // Only channels 0 and 1 are played, so the break, jump and speed change on channels 2, 5
         // and 3 must have no effect.
         M.Song().NumChannels = 2;
         M.Orders({0});
         M.Pattern({{0, {Cmd(2, 0x0D, 0), Cmd(1, 0x0F, 3)}},
                    {1, {Cmd(5, 0x0B, 0), Cmd(3, 0x0F, 1)}},
                    {2, {Cmd(0, 0x0D, 0)}}});
     }},
};

TEST(MusicPlayerTrace, OrderWalkFollowsTheRowTraces) {
    for (const RowCase& Case : RowCases) {
        TestModule M;
        Case.Build(M);
        EXPECT_EQ(Timeline(M), Expected(Case.Trace)) << Case.Trace;
    }
}

Ev Note(int Ch, int N, int Inst = -1, int Command = -1, int Param = 0) {
    return Ev{.Ch = Ch, .Note = N, .Inst = Inst, .Cmd = Command, .Par = Param};
}

// Ticks need not fill whole rows: 29 ticks at speed 4 are seven rows and the first tick of the
// eighth.
struct VoiceCase {
    const char* Trace;
    int Ticks;
    byte Speed;
    std::function<void(TestModule&)> Build;
};

const VoiceCase VoiceCases[] = {
    {"arpeggio", 18, 6,
     [](TestModule& M) {
         // The two digits are semitones added to the note. 90 + 6 is 96, the highest note with a
         // period; 90 + 12 is beyond it.
         M.Pattern({{0, {Note(0, 49, 1, 0x00, 0x47)}}, {2, {Note(0, 90, -1, 0x00, 0x6C)}}});
     }},
    {"portamento", 8, 4,
     [](TestModule& M) {
         M.Song().NumChannels = 2;
         // Steps of 255 soon reach the ends of the period range: 428 - 255 is 173, and another
         // step would pass the lowest period, 28. Row 1 then slides each channel the other way.
         M.Pattern({{0, {Note(0, 49, 1, 0x01, 0xFF), Note(1, 2, 1, 0x02, 0xFF)}},
                    {1, {Cmd(0, 0x0E, 0x2F), Cmd(1, 0x0E, 0x1F)}}});
     }},
    {"toneporta", 24, 4,
     [](TestModule& M) {
         // Note 37 has period 856. Three sliding ticks of 128 take 428 to 812, so row 2, whose 0
         // repeats the last step, is needed to arrive.
         M.Pattern({{0, {Note(0, 49, 1)}},
                    {1, {Note(0, 37, -1, 0x03, 0x80)}},
                    {2, {Cmd(0, 0x03, 0)}},
                    {3, {Note(0, 49, -1, 0x03, 0x40)}},
                    {4, {Cmd(0, 0x05, 0x02)}},
                    {5, {Cmd(0, 0x05, 0x02)}}});
     }},
    {"vibrato", 13, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x04, 0x48)}},
                    {1, {Cmd(0, 0x04, 0)}},
                    {2, {Cmd(0, 0x06, 0x01)}}});
     }},
    {"tremolo", 9, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Ev{.Note = 49, .Inst = 1, .Vol = 32, .Cmd = 0x07, .Par = 0x48}}},
                    {1, {Cmd(0, 0x07, 0)}}});
     }},
    {"volume", 29, 4,
     [](TestModule& M) {
         // The slides cross both limits: 60 plus three steps of 2 would pass 64, and six steps of
         // 15 over rows 5 and 6 would go below 0.
         M.Pattern({{0, {Ev{.Note = 49, .Inst = 1, .Vol = 60, .Cmd = 0x0A, .Par = 0x20}}},
                    {1, {Cmd(0, 0x0A, 0x0F)}},
                    {2, {Cmd(0, 0x0E, 0xA5)}},
                    {3, {Cmd(0, 0x0E, 0xBF)}},
                    {4, {Cmd(0, 0x0C, 0x50)}},
                    {5, {Cmd(0, 0x0A, 0x0F)}},
                    {6, {Cmd(0, 0x0A, 0x0F)}},
                    {7, {Ev{.Vol = 100}}}});
     }},
    {"offset", 8, 2,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x09, 2)}},
                    {1, {Cmd(0, 0x09, 4)}},
                    {2, {Note(0, 49, -1, 0x09, 1)}},
                    {3, {Cmd(0, 0x09, 3)}}});
     }},
    {"retrigger", 12, 6,
     [](TestModule& M) {
         // The high digit of a 0x0E parameter picks the effect and the low one is its value: 9
         // retriggers, here every 2 ticks; C below cuts and D delays at a given tick.
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0x92)}}, {1, {Cmd(0, 0x0E, 0x90)}}});
     }},
    {"cut", 10, 4,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0xC2)}}, {2, {Note(0, 49, 1, 0x0E, 0xC0)}}});
     }},
    {"delay", 14, 6,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1)}},
                    {1, {Note(0, 61, -1, 0x0E, 0xD2)}},
                    {2, {Cmd(0, 0x0E, 0xD0)}}});
     }},
    {"finetune", 10, 2,
     [](TestModule& M) {
         M.Pattern({{0, {Note(0, 49, 1, 0x0E, 0x57)}},
                    {1, {Cmd(0, 0x0E, 0x58)}},
                    {2, {Ev{.Inst = 1}}},
                    {3, {Note(0, 49)}},
                    {4, {Cmd(0, 0x0E, 0x58)}}});
     }},
    {"overflow", 4, 2,
     [](TestModule& M) {
         M.Song().NumChannels = 2;
         // This is instrument 2, as the test has already added one. At rate 100 note 1 would need
         // a period above 570000, which does not fit 16 bits, so it has none.
         M.Inst({.MidCRate = 100});
         M.Pattern({{0, {Note(0, 49, 1), Note(1, 1, 2)}}, {1, {Note(0, 1, 2)}}});
     }},
};

TEST(MusicPlayerTrace, VoicesFollowTheTickTraces) {
    for (const VoiceCase& Case : VoiceCases) {
        TestModule M;
        // These defaults come before Build so that a case can override them, as those with two
        // channels do.
        M.Song().NumChannels = 1;
        M.Song().InitTempo = Case.Speed;
        M.Orders({0});
        M.Inst();
        Case.Build(M);
        EXPECT_EQ(VoiceTrace(M, Case.Ticks), Expected(Case.Trace)) << Case.Trace;
    }
}

} // namespace
