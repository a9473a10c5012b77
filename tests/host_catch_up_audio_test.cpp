// The sound output of a run that starts partway: silent while the PC catches up, then the
// frames due from that moment on, with the play position going on where it stood.
#include "host/portable/catch_up_audio.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The host's device as the test sees it: what it was given, whether it plays, and a play
// position the test moves.
struct DeviceLog {
    std::vector<std::int16_t> Frames;
    bool Paused = false;
    std::uint64_t Played = 0;
};

struct FakeDevice : AudioOut {
    DeviceLog& Log;
    explicit FakeDevice(DeviceLog& log) : Log(log) {}
    std::uint64_t FramesPlayed() override { return Log.Played; }
    void Write(const void* frames, std::uint32_t count) override {
        const auto* f = static_cast<const std::int16_t*>(frames);
        Log.Frames.insert(Log.Frames.end(), f, f + count);
    }
    void SetPaused(bool paused) override { Log.Paused = paused; }
};

constexpr AudioFormat Mono16{1000, 1, 16}; // 1,000 frames a second: a frame per millisecond

// The card writes frames numbered from 1, up to `until` frames in all.
void CardWrites(CatchUpAudio& out, std::int16_t& next, std::int16_t until) {
    std::vector<std::int16_t> frames;
    for (; next <= until; ++next)
        frames.push_back(next);
    out.Write(frames.data(), static_cast<std::uint32_t>(frames.size()));
}

struct CatchUp : testing::Test {
    TestHost Machine;
    DeviceLog Log;
    std::int16_t Next = 1;
    void SetUp() override { PcPowerOn(Machine); }
};

TEST_F(CatchUp, FromTheStartItIsTheDeviceItself) {
    Log.Played = 500; // a device the last run used: its own count does not start at 0
    CatchUpAudio out(std::make_unique<FakeDevice>(Log), Mono16, false);
    EXPECT_FALSE(Log.Paused);
    EXPECT_EQ(out.FramesPlayed(), 0u);
    CardWrites(out, Next, 30);
    EXPECT_EQ(Log.Frames.size(), 30u);
    Log.Played += 12;
    EXPECT_EQ(out.FramesPlayed(), 12u);
    out.SetPaused(true);
    EXPECT_TRUE(Log.Paused);
}

TEST_F(CatchUp, NothingIsHeardBeforeTheMomentAndEverythingFromIt) {
    CatchUpAudio out(std::make_unique<FakeDevice>(Log), Mono16, true);
    EXPECT_TRUE(Log.Paused);
    // Two seconds in virtual time, the card 20 frames ahead of the play position.
    for (int ms = 0; ms <= 2000; ms += 14) {
        PcIdleUntil((static_cast<Ticks>(ms) * PitHz + 999) / 1000);
        EXPECT_EQ(out.FramesPlayed(), static_cast<std::uint64_t>(ms));
        CardWrites(out, Next, static_cast<std::int16_t>(ms + 20));
        out.SetPaused(false); // a person's pause key does not wake it early
        EXPECT_TRUE(Log.Paused);
    }
    EXPECT_TRUE(Log.Frames.empty());
    PcIdleUntil(2 * PitHz); // the card is 8 frames ahead now: it last wrote at 1,988 ms

    Log.Played = 345; // the device's own count, from before it was paused
    out.StartPlaying(false);
    EXPECT_FALSE(Log.Paused);
    // 10 ms of silence, then the frame that plays at 2,000 ms and those after it.
    std::vector<std::int16_t> want(10, 0);
    for (std::int16_t f = 2001; f <= 2008; ++f)
        want.push_back(f);
    EXPECT_EQ(Log.Frames, want);
    // The play position stands at 2,000 ms while the silence plays, then goes on.
    Log.Played += 7;
    EXPECT_EQ(out.FramesPlayed(), 2000u);
    Log.Played += 10;
    EXPECT_EQ(out.FramesPlayed(), 2007u);
    CardWrites(out, Next, 2030);
    EXPECT_EQ(Log.Frames.back(), 2030);
    out.SetPaused(true);
    EXPECT_TRUE(Log.Paused);
}

TEST_F(CatchUp, ARunThatLandsPausedStaysSilentUntilItGoesOn) {
    CatchUpAudio out(std::make_unique<FakeDevice>(Log), Mono16, true);
    PcIdleUntil(PitHz / 2);
    CardWrites(out, Next, 520);
    out.StartPlaying(true);
    EXPECT_TRUE(Log.Paused);
    EXPECT_EQ(Log.Frames.size(), 10u + 20u);
    out.SetPaused(false);
    EXPECT_FALSE(Log.Paused);
}

} // namespace
