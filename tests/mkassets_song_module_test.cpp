// The real song: made from its text by mkassets, loaded by the kit, walked by the player.
#include "music/dsm.h"
#include "tests/support/dsm_kit_fixture.h"
#include "tools/dsmplay/timeline.h"
#include "tools/mkassets/song.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The song is made from its text in the source tree, then checked for repeatable bytes, for
// loading by the kit, for its walk through the order list and for its length in libopenmpt. Tests
// that need the song get it through Made, each under its own file name. Those names carry no
// process id, so a new test needs one not used here, or tests running side by side could overwrite
// each other's song.
const std::string SongText = std::string(SOURCE_DIR) + "/tools/mkassets/kiksa.txt";

std::vector<char> ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed build is only recorded, because ASSERT cannot be used in a function that returns a
// value. The path comes back either way and the caller goes on with it.
std::string Made(const char* Name) {
    const std::string path = ::testing::TempDir() + Name;
    EXPECT_TRUE(MakeSong(SongText, path));
    return path;
}

TEST(SongModule, TwoRunsGiveTheSameBytes) {
    const std::vector<char> first = ReadAll(Made("kiksa_a.tav"));
    const std::vector<char> second = ReadAll(Made("kiksa_b.tav"));
    // ReadAll gives an empty vector for a file it cannot open, so without this floor two missing
    // songs would compare equal.
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(first, second);
}

TEST(SongModule, BadInputFailsWithoutWriting) {
    const std::string out = ::testing::TempDir() + "kiksa_bad.tav";
    const std::string text = ::testing::TempDir() + "kiksa_bad.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // MakeSong reads it.
    std::ofstream(text) << "channels 4\nspeed 40\n";
    // A file left by an earlier run would make the last check fail.
    std::remove(out.c_str());
    EXPECT_FALSE(MakeSong(::testing::TempDir() + "no_such_song.txt", out));
    EXPECT_FALSE(MakeSong(text, out));
    EXPECT_FALSE(std::ifstream(out).good());
}

using SongModuleLoaded = SilentKitTest;

TEST_F(SongModuleLoaded, LoadsAndUsesEverySampleForm) {
    DSM* m = DSMLoad(Made("kiksa_load.tav").c_str(), 0);
    ASSERT_NE(m, nullptr) << "status " << DSMStatus;
    const DSMSong& s = m->Song;
    EXPECT_GE(s.NumChannels, 4);
    EXPECT_LE(s.NumChannels, 8);
    // Only the low byte is taken as the count. The last scene begins at position 28, which needs
    // at least 29 positions.
    EXPECT_GE(s.NumOrders & 0xFF, 29);
    std::set<word> forms;
    for (const DSMInst* inst : m->Inst) {
        if (inst == nullptr)
            continue;
        forms.insert(inst->Flags);
        EXPECT_GT(inst->Length, 0u);
        EXPECT_LE(inst->Length, 65534u);
        EXPECT_NE(inst->MidCRate, 0);
        if (inst->Flags & DSMInstLooped) {
            EXPECT_LT(inst->LoopStart, inst->LoopEnd);
            // LoopEnd is one past the last looped byte, so it may equal Length.
            EXPECT_LE(inst->LoopEnd, inst->Length);
        }
    }
    const auto any = [&](auto pred) {
        for (word f : forms)
            if (pred(f))
                return true;
        return false;
    };
    EXPECT_TRUE(any([](word f) { return (f & DSMInstSigned) != 0; }));
    EXPECT_TRUE(any([](word f) { return (f & DSMInstSigned) == 0; }));
    EXPECT_TRUE(any([](word f) { return (f & DSMInstDelta) != 0; }));
    EXPECT_TRUE(any([](word f) { return (f & DSMInstLooped) != 0; }));
    EXPECT_TRUE(any([](word f) { return (f & DSMInstLooped) == 0; }));
    DSMFree(m);
}

// Played silently to the start over: every position from 0 on is reached in turn (so 4, 8,
// 16, 20 and 28 begin their scenes), nothing jumps, and the whole takes 150 to 240 seconds.
TEST_F(SongModuleLoaded, WalksTheOrderListOnceAndWraps) {
    DSM* m = DSMLoad(Made("kiksa_walk.tav").c_str(), 0);
    ASSERT_NE(m, nullptr) << "status " << DSMStatus;
    std::FILE* rows = std::tmpfile();
    ASSERT_NE(rows, nullptr);
    WriteTimeline(m, -1, rows);
    // The stream was just written, and C requires a reposition before reading it.
    std::rewind(rows);
    double ms = 0, last = 0;
    int order, pattern, row, tempo, bpm, previous = 0, count = 0;
    std::vector<int> starts; // the time order of the positions' first rows
    while (std::fscanf(rows, "%lf %d %d %d %d %d", &ms, &order, &pattern, &row, &tempo, &bpm) ==
           6) {
        ++count;
        // Positions are compared, not patterns, so a pattern played twice in a row still counts as
        // two starts. The opening position is not recorded, so a list of three gives 1, 2, 0, the
        // 0 being the wrap.
        if (count > 1 && order != previous)
            starts.push_back(order);
        previous = order;
        last = ms;
    }
    std::fclose(rows);
    const int length = m->Song.NumOrders & 0xFF;
    std::vector<int> expected;
    for (int k = 1; k < length; ++k)
        expected.push_back(k);
    expected.push_back(0);
    EXPECT_EQ(starts, expected);
    // Each position plays all 64 rows, and the extra one is the first row after the wrap. Its time
    // is therefore the length of the whole song.
    EXPECT_EQ(count, 64 * length + 1);
    EXPECT_GE(last, 150000.0);
    EXPECT_LE(last, 240000.0);
    DSMFree(m);
}

TEST(SongModule, LibopenmptReadsItWithTheSameLength) {
    const std::vector<char> bytes = ReadAll(Made("kiksa_mpt.tav"));
    openmpt_module* mod = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), 8);
    const double seconds = openmpt_module_get_duration_seconds(mod);
    // These are the bounds of the timeline walk, in seconds instead of milliseconds.
    EXPECT_GE(seconds, 150.0);
    EXPECT_LE(seconds, 240.0);
    openmpt_module_destroy(mod);
}

} // namespace
