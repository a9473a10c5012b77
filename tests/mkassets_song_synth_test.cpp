// Instrument synthesis: pitch, loops without a seam, one-shot sounds that end in silence.
#include "tools/mkassets/synth.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sounds are synthesized from a recipe name and text parameters, then checked for pitch, loop
// joins, endings and repeatable bytes. Make is the way in for each test: it records a failure but
// still returns the sample, so some tests assert on the loop before they index the data.
SynthSample Make(const std::string& Recipe, const SynthParams& Params) {
    SynthSample s;
    std::string error;
    EXPECT_TRUE(Synthesize(Recipe, Params, s, error)) << error;
    return s;
}

TEST(Synth, ToneRateMakesCFourSoundAtItsPitch) {
    for (int cycle : {16, 32, 64, 200}) {
        const SynthSample s = Make("tone", {{"cycle", std::to_string(cycle)}, {"cycles", "4"}});
        // Middle C is about 261.63 Hz, so a 32-byte cycle needs a rate near 8372. Rounding to a
        // whole rate is worst at cycle 16, where it shifts the pitch by at most 0.5 / 16 = 0.031
        // Hz, inside the tolerance.
        EXPECT_NEAR(static_cast<double>(s.MidCRate) / cycle, 261.63, 0.05) << cycle;
        EXPECT_EQ(s.Data.size(), static_cast<std::size_t>(4 * cycle));
    }
}

TEST(Synth, LoopHoldsWholeCyclesAtTheEnd) {
    const SynthSample s = Make("tone", {{"shape", "square"},
                                        {"cycle", "32"},
                                        {"cycles", "20"},
                                        {"loop", "4"},
                                        {"bright", "10"},
                                        {"brightend", "3"},
                                        {"sustain", "0.5"}});
    ASSERT_TRUE(s.Looped);
    EXPECT_EQ(s.LoopStart, 16u * 32u);
    EXPECT_EQ(s.LoopEnd, 20u * 32u);
    // The last pair compared is 607 and 639, both inside the loop of 512 to 640. Equality holds
    // only if the brightness and the envelope have stopped changing before the loop starts.
    for (std::uint32_t i = s.LoopStart; i + 32 < s.LoopEnd; ++i)
        ASSERT_EQ(s.Data[i], s.Data[i + 32]) << i;
}

// With a detuned second voice the loop is many cycles long; where it jumps back, the wave
// must go on as if it had not.
TEST(Synth, DetunedLoopHasNoSeam) {
    const SynthSample s = Make(
        "tone",
        {{"cycle", "32"}, {"cycles", "120"}, {"loop", "100"}, {"detune", "3"}, {"attack", "10"}});
    ASSERT_TRUE(s.Looped);
    ASSERT_EQ(s.LoopEnd, s.Data.size());
    // After the jump the next byte is the one at LoopStart, so what precedes the jump must match
    // what preceded LoopStart the first time. Small rounding differences are allowed.
    for (int k = 1; k <= 4; ++k) {
        const int before = s.Data[s.LoopStart - static_cast<std::uint32_t>(k)];
        const int wrapped = s.Data[s.LoopEnd - static_cast<std::uint32_t>(k)];
        EXPECT_LE(std::abs(before - wrapped), 2) << k;
    }
}

TEST(Synth, OneShotSoundsStartLoudAndEndSilent) {
    for (const char* recipe : {"kick", "snare", "hat"}) {
        const SynthSample s = Make(recipe, {{"length", "3000"}});
        int peak = 0;
        for (std::int8_t v : s.Data)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GE(peak, 110) << recipe;
        EXPECT_EQ(s.Data.back(), 0) << recipe;
        EXPECT_FALSE(s.Looped) << recipe;
    }
    const SynthSample pluck = Make("tone", {{"cycles", "50"}, {"sustain", "0"}});
    EXPECT_FALSE(pluck.Looped);
    EXPECT_EQ(pluck.Data.back(), 0);
}

TEST(Synth, SameRecipeSameBytes) {
    const SynthParams p = {{"length", "4000"}, {"decay", "0.2"}};
    // Both samples come from separate calls, so state carried over from one call to the next would
    // show up here.
    EXPECT_EQ(Make("snare", p).Data, Make("snare", p).Data);
    EXPECT_EQ(Make("hat", p).Data, Make("hat", p).Data);
}

} // namespace
