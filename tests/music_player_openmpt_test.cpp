// The row timing of the player against libopenmpt's, on a plain module written to bytes.
#include "music/writer.h"
#include "tests/support/module_builder.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

Ev Cmd(int Ch, int Command, int Param) {
    return Ev{.Ch = Ch, .Cmd = Command, .Par = Param};
}
Ev Note(int Ch, int N) {
    return Ev{.Ch = Ch, .Note = N, .Inst = 1};
}

TEST(MusicPlayerOpenMpt, RowTimesMatch) {
    TestModule M;
    M.Orders({0, 1, 2});
    M.Inst({.Flags = DSMInstSigned | DSMInstLooped, .LoopStart = 0, .LoopEnd = 1024});
    M.Pattern({{0, {Note(0, 49), Cmd(1, 0x0F, 5)}},
               {16, {Note(1, 52), Cmd(2, 0x0F, 0xA0)}},
               {40, {Cmd(3, 0x0D, 0)}}});
    M.Pattern({{0, {Note(2, 56), Cmd(0, 0x0F, 3)}}, {33, {Cmd(1, 0x0F, 0x4B)}}});
    M.Pattern({{0, {Cmd(0, 0x0F, 0xFF), Cmd(1, 0x0F, 4)}}, {20, {Cmd(2, 0x0D, 0)}}});

    const std::vector<byte> Bytes = DSMWriteBytes(*M.get());
    openmpt_module* Mod = openmpt_module_create_from_memory2(
        Bytes.data(), Bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Mod, nullptr);

    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Out = open_memstream(&Text, &Size);
    WriteTimeline(M.get(), -1, Out);
    std::fclose(Out);
    std::istringstream In(std::string(Text, Size));
    std::free(Text);

    // libopenmpt makes every tick a whole number of samples at its own rate (48 kHz), so each
    // row's length may differ from the exact one by up to a sample per tick.
    const double Sample = 1.0 / 48000;
    int Rows = 0;
    int Order = 0, Pattern = 0, Row = 0, Tempo = 0, Bpm = 0;
    double Ms = 0, Ours = 0, Theirs = 0;
    int Ticks = 0;
    for (std::string Line; std::getline(In, Line); ++Rows) {
        std::istringstream Fields(Line);
        Fields >> Ms >> Order >> Pattern >> Row >> Tempo >> Bpm;
        const bool StartOver = Rows > 0 && Order == 0 && Row == 0;
        // At the start over libopenmpt would seek back to the first play: take its length.
        const double Now = StartOver ? openmpt_module_get_duration_seconds(Mod)
                                     : openmpt_module_set_position_order_row(Mod, Order, Row);
        if (Rows > 0) {
            EXPECT_NEAR(Ms / 1000.0 - Ours, Now - Theirs, Ticks * Sample + 1e-6) << Line;
        }
        Ours = Ms / 1000.0;
        Theirs = Now;
        Ticks = Tempo > 0 ? Tempo : 1;
        if (StartOver)
            break;
    }
    EXPECT_EQ(Rows, 41 + 64 + 21);
    openmpt_module_destroy(Mod);
}

} // namespace
