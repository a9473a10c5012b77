// Muting a voice in the mixer and measuring the voices' levels.
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::int8_t> Ramp(std::size_t length) {
    std::vector<std::int8_t> data(length);
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<std::int8_t>(static_cast<int>(i * 37 % 251) - 125);
    return data;
}

DSMInst LoopedInst(std::vector<std::int8_t>& data) {
    DSMInst inst{};
    inst.Flags = DSMInstLooped;
    inst.Length = static_cast<std::uint32_t>(data.size());
    inst.LoopStart = 100;
    inst.LoopEnd = inst.Length;
    inst.Address = data.data();
    return inst;
}

// Two voices at different pitches and sides, as a song leaves them.
struct TwoVoices {
    std::vector<std::int8_t> Data = Ramp(3000);
    DSMInst Inst = LoopedInst(Data);
    DSMVoice V[2]{};

    TwoVoices() {
        const word periods[2] = {428, 301};
        const byte balances[2] = {0x10, 0x70};
        for (int k = 0; k < 2; ++k)
            V[k] = DSMVoice{&Inst, 0, 0, true, periods[k], 48, balances[k]};
    }
};

// Mixes frames in calls of Block frames on both cards, after each call handing the call's
// number to between (which may change the mute mask).
template <typename Between>
std::vector<int> Mix(TwoVoices& t, bool gus, std::uint32_t calls, const Between& between) {
    constexpr std::uint32_t Block = 700;
    std::vector<int> out;
    for (std::uint32_t c = 0; c < calls; ++c) {
        between(c);
        if (gus) {
            std::vector<std::int16_t> frames(Block * 2);
            MixGUS(t.V, 2, GUSMixRate, frames.data(), Block);
            out.insert(out.end(), frames.begin(), frames.end());
        } else {
            std::vector<byte> frames(Block * 2);
            MixSB(t.V, 2, 22050, true, 64, frames.data(), Block);
            out.insert(out.end(), frames.begin(), frames.end());
        }
    }
    return out;
}

struct MaskReset {
    ~MaskReset() {
        DSMMutedVoices = 0;
        DSMMeasureLevels = false;
    }
};

TEST(MixerMute, AMutedVoiceIsSilentAndSoundsAsUnmutedOnceItComesBack) {
    MaskReset reset;
    for (const bool gus : {false, true}) {
        // Voice 1 muted for calls 2 to 4: those calls sound as voice 0 alone, and from call 5
        // on the mix is the one that never muted anything.
        TwoVoices whole, muted, alone;
        const std::vector<int> expected = Mix(whole, gus, 8, [](std::uint32_t) {});
        const std::vector<int> got = Mix(
            muted, gus, 8, [](std::uint32_t c) { DSMMutedVoices = c >= 2 && c < 5 ? 0b10 : 0; });
        alone.V[1].Playing = false;
        const std::vector<int> first = Mix(alone, gus, 8, [](std::uint32_t) {});
        const std::size_t call = got.size() / 8;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + 2 * call, expected.begin())) << gus;
        EXPECT_TRUE(
            std::equal(got.begin() + 2 * call, got.begin() + 5 * call, first.begin() + 2 * call))
            << gus;
        EXPECT_TRUE(std::equal(got.begin() + 5 * call, got.end(), expected.begin() + 5 * call))
            << gus;
        EXPECT_NE(expected, first) << "voice 1 makes no difference";
    }
}

TEST(MixerMute, LevelsAreMeasuredOnlyWhenAskedAndOnlyForHeardVoices) {
    MaskReset reset;
    std::fill(std::begin(DSMVoiceLevels), std::end(DSMVoiceLevels), 0);
    TwoVoices unmeasured;
    Mix(unmeasured, true, 1, [](std::uint32_t) {});
    EXPECT_EQ(DSMVoiceLevels[0], 0);
    DSMMeasureLevels = true;
    DSMMutedVoices = 0b10;
    for (const bool gus : {false, true}) {
        // The ramp's loudest byte, -125, is its first, which both cards play as it is: at
        // volume 48 that is 125 x 128 x 48 / 64.
        TwoVoices t;
        DSMVoiceLevels[0] = 0;
        Mix(t, gus, 2, [](std::uint32_t) {});
        EXPECT_EQ(DSMVoiceLevels[0], 125 * 128 * 48 / 64) << gus;
        EXPECT_EQ(DSMVoiceLevels[1], 0) << gus;
    }
}

} // namespace
