// Each scene starts when the song reaches its position, on every card, also when that position
// lasts a single tick: the demo reads the position between ticks, so every card must let it
// see each one.
#include "common/dsmcard.h"
#include "demo/demo.h"
#include "music/writer.h"
#include "pc/pc.h"
#include "tests/support/demo_folder.h"
#include "tests/support/module_builder.h"
#include "tests/support/test_host.h"
#include "tools/dsmplay/timeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct Card {
    const char* Name;
    DSMCard Record;
};

void PrintTo(const Card& card, std::ostream* out) {
    *out << card.Name;
}

struct NoCredits final : DemoHooks {
    void WriteCredits(const char*) override {}
};

Ev Cmd(int Ch, int Command, int Param) {
    return Ev{.Ch = Ch, .Cmd = Command, .Par = Param};
}

// 30 order positions of three rows at Speed ticks a row, but position 4 lasts one tick.
void BuildSong(TestModule& M, int Speed) {
    M.Song().NumChannels = 2;
    std::vector<byte> Orders(30, 0);
    Orders[4] = 1;
    M.Orders(Orders);
    M.Pattern({{0, {Cmd(0, 0x0F, Speed)}}, {2, {Cmd(1, 0x0D, 0)}}});
    M.Pattern({{0, {Cmd(0, 0x0F, 1), Cmd(1, 0x0D, 0)}}});
}

// When the song's rows at position Position start, in ms from its first tick.
double PositionStart(TestModule& M, int Position) {
    double At = -1;
    WalkSong(M.get(), -1, [&](double Ms, const DSMTickReport& Row, const DSMMusicInfo&) {
        if (At < 0 && Row.OrderPosition == Position)
            At = Ms;
    });
    return At;
}

// The time of scene 2's start in the demo's trace ("scene 2 MS POSITION"), -1 if none.
double SceneTwo(const std::string& trace, int& position) {
    const std::size_t at = trace.find("scene 2 ");
    double ms = -1;
    if (at == std::string::npos ||
        std::sscanf(trace.c_str() + at, "scene 2 %lf %d", &ms, &position) != 2)
        return -1;
    return ms;
}

class DemoSongPositions : public testing::TestWithParam<Card> {
  protected:
    DemoFolder Folder;
    void SetUp() override {
        Folder.Enter("demo_positions");
        ASSERT_TRUE(WriteSoundCfg(SoundCfgName, GetParam().Record));
    }
    void TearDown() override {
        DemoReload();
        Folder.Leave();
    }
};

TEST_P(DemoSongPositions, APositionOfOneTickStartsItsScene) {
    // Position 4 falls at as many moments between the silent card's 18.2 Hz user ticks.
    for (int Speed = 3; Speed <= 8; ++Speed) {
        SCOPED_TRACE("speed " + std::to_string(Speed));
        TestModule M;
        BuildSong(M, Speed);
        ASSERT_TRUE(DSMWriteFile(*M.get(), "kiksa.tav"));
        const double Due = PositionStart(M, 4);
        ASSERT_GT(Due, 0);

        std::FILE* trace = std::tmpfile();
        TestHost host;
        DemoReload();
        PcPowerOn(host);
        NoCredits hooks;
        DemoSettings settings;
        settings.Trace = trace;
        ASSERT_EQ(RunDemo(settings, hooks), 0);
        std::rewind(trace);
        std::string text;
        char line[128];
        while (std::fgets(line, sizeof line, trace) != nullptr)
            text += line;
        std::fclose(trace);

        int position = -1;
        const double Started = SceneTwo(text, position);
        EXPECT_EQ(position, 4) << text;
        // Within two ticks of when the song gets there: the cards tick on their own clocks
        // (a sound card's a little ahead, mixing), the demo reads the position between ticks.
        EXPECT_NEAR(Started, Due, 40) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DemoSongPositions,
    testing::Values(Card{"Silent", DSMCard{0, 0, 0x220, 7, 1, 16000}},
                    Card{"SoundBlaster16", DSMCard{4, 0, 0x220, 5, 1, 44100}},
                    Card{"GravisUltrasound", DSMCard{5, 0, 0x220, 5, 1, 44100}}),
    [](const testing::TestParamInfo<Card>& i) { return std::string(i.param.Name); });

} // namespace
