#include "music/device.h"
#include "music/kit.h"
#include "music/mixer.h"
#include "music/voice.h"
#include "tests/support/module_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr Ticks Second = PitHz;

// A song of one pattern at speed 1, so that every player tick reads a new row.
void OneRowPerTick(TestModule& m, byte bpm) {
    m.Song().InitTempo = 1;
    m.Song().InitBPM = bpm;
    m.Pattern({});
    m.Orders({0});
}

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Machine.KeepAudio = true;
        Machine.Audio.clear();
        PcPowerOn(Machine);
    }
    void TearDown() override {
        DSMStopMusic();
        DSMDone();
    }
    std::int16_t Start(byte cardId, word mixRate) {
        DSMCard card{};
        card.CardID = cardId;
        card.IOAddr = 0x220;
        card.IRQNum = 7;
        card.DRQNum = 1;
        card.MixRate = mixRate;
        return DSMInit(&card);
    }
    TestHost Machine;
};

TEST_F(DeviceTest, SoundBlasterWritesUpToAShortLeadAheadOfThePlayPosition) {
    struct Case {
        byte CardID;
        word MixRate;
        std::uint32_t Rate, Channels;
    };
    for (Case c : {Case{1, 16000, 16000, 1},
                   {2, 22050, 22050, 1},
                   {3, 22050, 22050, 2},
                   {4, 44100, 44100, 2},
                   {1, 0, 4000, 1},
                   {4, 3999, 4000, 2}}) {
        SetUp();
        ASSERT_EQ(Start(c.CardID, c.MixRate), 0);
        for (Ticks t : {Second / 70, Second / 3, 5 * Second}) {
            PcIdleUntil(t);
            DSMPoll();
            const std::uint64_t played = t * c.Rate / PitHz;
            EXPECT_EQ(Machine.Audio.size(), (played + c.Rate / 50) * c.Channels)
                << int(c.CardID) << " at " << t;
        }
        DSMDone();
    }
}

// An output whose frames reach the listener unevenly (the page) asks for more than 20 ms;
// one that asks for less gets the card's own 20 ms.
TEST_F(DeviceTest, SoundBlasterKeepsTheLeadItsOutputAsksFor) {
    for (std::uint32_t asked : {2400u, 100u}) {
        Machine.AudioLead = asked;
        SetUp();
        ASSERT_EQ(Start(1, 16000), 0);
        for (Ticks t : {Ticks{0}, Second / 70, 5 * Second}) {
            PcIdleUntil(t);
            DSMPoll();
            const std::uint64_t played = t * 16000 / PitHz;
            EXPECT_EQ(Machine.Audio.size(), played + std::max(asked, 16000u / 50))
                << asked << " at " << t;
        }
        DSMDone();
    }
}

// The Gravis Ultrasound writes on its own timer from a start behind it: 10 ms, or the lead its
// output asks for when that is more, so that the page's sound has the same cushion on either
// card. Counted against a start with nothing asked.
TEST_F(DeviceTest, GravisUltrasoundStartsTheLeadItsOutputAsksForBehind) {
    std::size_t written[3] = {};
    const std::uint32_t asked[3] = {0, 100, 6615};
    for (int i = 0; i < 3; ++i) {
        Machine.Time = TimeMode::Real;
        Machine.AudioLead = asked[i];
        SetUp();
        ASSERT_EQ(Start(5, 0), 0);
        written[i] = Machine.Audio.size();
        DSMDone();
    }
    EXPECT_EQ(written[1], written[0]) << "less than 10 ms asked";
    EXPECT_EQ(written[2] - written[0], 4 * (6615 - GUSMixRate / 100))
        << "150 ms asked"; // 16-bit stereo
}

TEST_F(DeviceTest, SoundBlasterSongMovesOnlyInsidePoll) {
    ASSERT_EQ(Start(4, 22050), 0);
    TestModule m;
    OneRowPerTick(m, 125); // 50 ticks a second: one every 441 frames
    DSMPlayMusic(m.get());
    PcIdleUntil(Second);
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 0);
    DSMPoll(); // mixes 1.02 s: ticks at frames 0, 441, ... 22050
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 50);
    PcIdleUntil(2 * Second);
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 50);
    DSMPoll();
    // 2.02 s mixed: 101 ticks, so the song has started over and is at row 100 - 64.
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 36);
    EXPECT_EQ(DSMGetMusicInfo()->OrderPosition, 0);
}

TEST_F(DeviceTest, SoundBlasterTicksStayExactOverLongRuns) {
    ASSERT_EQ(Start(1, 16000), 0);
    TestModule m;
    OneRowPerTick(m, 32); // 12.8 ticks a second: 1250 frames each
    DSMPlayMusic(m.get());
    for (int poll = 1; poll <= 70 * 10; ++poll) {
        PcIdleUntil(Second * poll / 70);
        DSMPoll();
    }
    // 10.02 s mixed: ticks at 0, 1250, ... below 160320 frames: 129 ticks.
    EXPECT_EQ(DSMGetMusicInfo()->PatternRow, 128 % 64);
}

TEST_F(DeviceTest, GravisUltrasoundTicksFromItsOwnTimer) {
    struct Case {
        byte BPM;
        int Ticks; // in the first second, the one at time 0 included
    };
    for (Case c : {Case{125, 51}, {32, 13}, {255, 103}}) {
        SetUp();
        ASSERT_EQ(Start(5, 0), 0);
        TestModule m;
        OneRowPerTick(m, c.BPM);
        DSMPlayMusic(m.get());
        PcIdleUntil(Second + Second / 1000);
        EXPECT_EQ(DSMGetMusicInfo()->PatternRow, (c.Ticks - 1) % 64) << int(c.BPM);
        // Each tick writes its own frames: 44,100 x 5 / (2 x BPM) on average.
        const std::uint64_t frames = std::uint64_t(c.Ticks) * 5 * 44100 / (2 * c.BPM);
        EXPECT_EQ(Machine.Audio.size(), frames * 4) << int(c.BPM);
        DSMStopMusic();
        DSMDone();
    }
}

TEST_F(DeviceTest, DevicesThatCannotOpenTheirOutputDoNotStart) {
    TestHost mute;
    mute.NoAudio = true;
    PcPowerOn(mute);
    for (byte id : {byte{1}, byte{2}, byte{3}, byte{4}, byte{5}})
        EXPECT_EQ(Start(id, 22050), 1) << int(id);
    EXPECT_EQ(Start(0, 0), 0); // the silent device needs no output
}

TEST_F(DeviceTest, GravisUltrasoundCardMemoryFillsAndFrees) {
    ASSERT_EQ(Start(5, 44100), 0);
    constexpr std::uint32_t Size = 65534; // sixteen fit in 1 MiB, seventeen do not
    std::vector<std::int8_t> data(Size, 7);
    std::vector<DSMInst> insts(17);
    for (DSMInst& inst : insts) {
        inst.Length = Size;
        inst.Address = data.data();
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(GUSAudioDevice.AllocSampleData(&insts[i]), 0) << i;
        ASSERT_NE(insts[i].Address, data.data());
        EXPECT_EQ(std::memcmp(insts[i].Address, data.data(), Size), 0);
    }
    EXPECT_NE(GUSAudioDevice.AllocSampleData(&insts[16]), 0);
    EXPECT_EQ(insts[16].Address, data.data());
    std::int8_t* freed = insts[5].Address;
    GUSAudioDevice.FreeSampleData(&insts[5]);
    ASSERT_EQ(GUSAudioDevice.AllocSampleData(&insts[16]), 0);
    EXPECT_EQ(insts[16].Address, freed);
}

TEST_F(DeviceTest, SoundBlasterMixesTheSongsSamplesFromMainMemory) {
    ASSERT_EQ(Start(1, 8363), 0);
    TestModule m;
    m.Song().InitTempo = 6;
    m.Song().MasterVolume = 128;
    m.Inst();
    m.Pattern({{0, {Ev{0, 49, 1}}}});
    m.Orders({0});
    DSMSetupVoices(1, 128);
    DSMPlayMusic(m.get());
    DSMPoll();
    // Note 49 plays the sample at its own rate, one byte a frame, at full volume.
    const DSMInst& inst = *m.get()->Inst[0];
    ASSERT_GE(Machine.Audio.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(Machine.Audio[i], byte(inst.Address[i] + 128)) << i;
}

// A host that lets the PC run ahead of its clock instead of sleeping (as the page does through
// a short wait), with an output that plays by that clock, as the page's does: what the card
// mixes keeps step with the PC's time, so the song reaches a moment as the PC does.
struct RunAheadHost : TestHost {
    RunAheadHost() : TestHost(TimeMode::Real) {}
    std::chrono::steady_clock::time_point Clock = std::chrono::steady_clock::now();
    std::uint64_t Written = 0;
    std::chrono::steady_clock::time_point SteadyNow() override { return Clock; }
    void SleepUntil(std::chrono::steady_clock::time_point) override {}
    std::unique_ptr<AudioOut> OpenAudio(const AudioFormat& format) override;
};

struct ClockAudio : AudioOut {
    RunAheadHost& Owner;
    std::uint32_t Rate;
    std::chrono::steady_clock::time_point Opened;
    ClockAudio(RunAheadHost& owner, std::uint32_t rate)
        : Owner(owner), Rate(rate), Opened(owner.Clock) {}
    std::uint64_t FramesPlayed() override {
        return static_cast<std::uint64_t>(
            std::chrono::duration<double>(Owner.Clock - Opened).count() * Rate);
    }
    void Write(const void*, std::uint32_t count) override { Owner.Written += count; }
};

std::unique_ptr<AudioOut> RunAheadHost::OpenAudio(const AudioFormat& format) {
    return std::make_unique<ClockAudio>(*this, format.Rate);
}

TEST(SoundBlasterRunAhead, MixesWithThePcsTimeWhenThePcRunsAheadOfItsOutput) {
    using namespace std::chrono;
    RunAheadHost host;
    PcPowerOn(host);
    DSMCard card{};
    card.CardID = 1;
    card.MixRate = 16000;
    ASSERT_EQ(DSMInit(&card), 0);
    const std::uint32_t lead = 16000 / 50;
    DSMPoll();
    EXPECT_EQ(host.Written, lead);
    // Each retrace of a stretch the PC runs through at once mixes its own frames.
    for (int retrace = 1; retrace <= 7; retrace++) {
        PcIdleUntil(retrace * PitHz / 70);
        DSMPoll();
        EXPECT_EQ(host.Written, lead + PcFramesAhead(16000)) << "retrace " << retrace;
    }
    EXPECT_GE(host.Written, lead + 1590);
    // The output reaches where the PC stood: nothing more to mix; then the PC runs ahead
    // again and the card goes on from what it mixed, with no gap.
    host.Clock += milliseconds(100);
    DSMPoll();
    EXPECT_NEAR(static_cast<double>(host.Written), lead + 1600, 1);
    PcIdleUntil(PitHz * 150 / 1000);
    DSMPoll();
    EXPECT_NEAR(static_cast<double>(host.Written), lead + 2400, 1);
    DSMDone();
}

} // namespace
