#include "music/device.h"
#include "music/kit.h"
#include "music/loader.h"
#include "tests/support/dsm_bytes.h"
#include "tests/support/dsm_kit_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(KitDevices, CardIdPicksTheDevice) {
    struct Case {
        byte CardID;
        const DSMDevice* Device;
    };
    const Case Cases[] = {{0, &NULLAudioDevice}, {1, &SBAudioDevice},   {2, &SBAudioDevice},
                          {3, &SBAudioDevice},   {4, &SBAudioDevice},   {5, &GUSAudioDevice},
                          {6, &NULLAudioDevice}, {9, &NULLAudioDevice}, {255, &NULLAudioDevice}};
    for (const Case& C : Cases)
        EXPECT_EQ(&DSMDeviceFor(C.CardID), C.Device) << int(C.CardID);
}

int UserTicks = 0;
void CountUserTick() {
    UserTicks++;
}

TEST(Kit, StartsOnceAndGivesTheUserTickBack) {
    TestHost Machine;
    PcPowerOn(Machine);
    setvect(0x1C, CountUserTick);
    EXPECT_EQ(DSMTypeOfRAM(), 0);
    DSMCard Card{};
    Card.CardID = 9;
    ASSERT_EQ(DSMInit(&Card), 0);
    EXPECT_EQ(DSMTypeOfRAM(), 2);
    EXPECT_NE(getvect(0x1C), CountUserTick);
    EXPECT_NE(DSMInit(&Card), 0); // already started

    UserTicks = 0;
    PcIdleUntil(PcNow() + PitHz); // the old handler is still called on every user tick
    EXPECT_NEAR(UserTicks, 18, 1);

    DSMDone();
    EXPECT_EQ(DSMTypeOfRAM(), 0);
    EXPECT_EQ(getvect(0x1C), CountUserTick);
    EXPECT_EQ(DSMInit(&Card), 0);
    DSMDone();
}

TEST(Kit, LoadSetupReadsSoundCfg) {
    const auto Old = std::filesystem::current_path();
    const auto Dir =
        std::filesystem::temp_directory_path() / ("dsm_kit_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    std::filesystem::current_path(Dir);
    DSMCard Card{};
    Card.IOAddr = 0x1234;
    EXPECT_EQ(DSMLoadSetup(&Card), 1);
    EXPECT_EQ(Card.IOAddr, 0x1234);
    std::ofstream("SOUND.CFG", std::ios::binary).write("\x01\x00\x20\x02\x07\x01\x80\x3E", 8);
    EXPECT_EQ(DSMLoadSetup(&Card), 0);
    EXPECT_EQ(Card.CardID, 1);
    EXPECT_EQ(Card.IOAddr, 0x220);
    EXPECT_EQ(Card.MixRate, 16000);
    std::filesystem::current_path(Old);
    std::filesystem::remove_all(Dir);
}

class SilentDeviceTest : public SilentKitTest {
  protected:
    // One channel, speed 1 (a row a tick), 100 order entries of one pattern whose first row
    // holds Command with Param.
    void Play(byte Command, byte Param) {
        SongFields Song;
        Song.NumChannels = 1;
        Song.InitTempo = 1;
        Song.InitBPM = 125;
        Song.NumOrders = 100;
        Song.Orders.assign(100, 0);
        const Bytes Rows = Concat({Bytes{0x10, Command, Param, 0}, EmptyRows(63)});
        const std::string Path =
            TempFile("silent.dsm",
                     Riff(Concat({Chunk("SONG", SongBody(Song)), Chunk("PATT", PattBody(Rows))})));
        Module = DSMLoad(Path.c_str(), 0);
        std::remove(Path.c_str());
        ASSERT_NE(Module, nullptr);
        DSMPlayMusic(Module);
    }
    int RowsPlayed() {
        const DSMMusicInfo* Info = DSMGetMusicInfo();
        return Info->OrderPosition * 64 + Info->PatternRow + 1;
    }
    void TearDown() override {
        DSMStopMusic();
        DSMFree(Module);
        SilentKitTest::TearDown();
    }
    DSM* Module = nullptr;
};

TEST_F(SilentDeviceTest, RunsTheSongAtItsTickRate) {
    struct Case {
        byte Command, Param;
        int BPM; // in effect from the first tick on
    };
    // A speed command on the first row changes the tick rate at once.
    const Case Cases[] = {{0x0C, 64, 125}, {0x0F, 250, 250}, {0x0F, 0x21, 33}};
    for (const Case& C : Cases) {
        Play(C.Command, C.Param);
        PcIdleUntil(PcNow() + 60ull * PitHz);
        // A tick a row. The first is timed from the last user tick that saw no song, up to
        // 55 ms before the start, and every later one comes at its own time: the song is at
        // most a user tick ahead of the exact count, never behind it.
        const double Rate = C.BPM * 2 / 5.0;
        EXPECT_LE(RowsPlayed(), 60 * Rate + 0.055 * Rate + 1) << C.BPM;
        EXPECT_GE(RowsPlayed(), 60 * Rate) << C.BPM;
        DSMStopMusic();
        const int Stopped = RowsPlayed();
        PcIdleUntil(PcNow() + PitHz);
        EXPECT_EQ(RowsPlayed(), Stopped);
        DSMFree(Module);
        Module = nullptr;
    }
}

} // namespace
