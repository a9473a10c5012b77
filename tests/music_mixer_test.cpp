#include "music/mixer.h"

#include "music/mixer_kernels.h"
#include "music/mixer_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Period 428 at 8363 Hz steps exactly one byte a frame; 214 two, 856 half a byte.
constexpr std::uint32_t Rate = 8363;

struct Sample {
    std::vector<std::int8_t> Data; // exactly Length bytes, so ASan catches any overread
    DSMInst Inst{};

    Sample(std::vector<std::int8_t> data, word flags = 0, std::uint32_t loopStart = 0,
           std::uint32_t loopEnd = 0)
        : Data(std::move(data)) {
        Inst.Flags = flags;
        Inst.Length = static_cast<std::uint32_t>(Data.size());
        Inst.LoopStart = loopStart;
        Inst.LoopEnd = loopEnd;
        Inst.Address = Data.data();
    }
};

DSMVoice VoiceOf(const Sample& s, word period = 428, byte volume = 64, byte balance = 0x40) {
    DSMVoice v{};
    v.Inst = &s.Inst;
    v.Playing = true;
    v.Period = period;
    v.Volume = volume;
    v.Balance = balance;
    return v;
}

// Mono at MasterVolume 128: one voice at volume 64 comes out as its own bytes plus 0x80.
std::vector<int> MonoSB(DSMVoice& v, std::uint32_t frames, word master = 128) {
    std::vector<byte> out(frames);
    MixSB(&v, 1, Rate, false, master, out.data(), frames);
    return {out.begin(), out.end()};
}

std::vector<int> Shifted(std::vector<int> values) {
    for (int& x : values)
        x += 128;
    return values;
}

TEST(MixerSB, OneShotPlaysToItsEndThenStops) {
    Sample s({10, 20, 30, 40});
    DSMVoice v = VoiceOf(s);
    EXPECT_EQ(MonoSB(v, 6), Shifted({10, 20, 30, 40, 0, 0}));
    EXPECT_FALSE(v.Playing);
}

TEST(MixerSB, LoopRepeatsAndCarriesOvershoot) {
    Sample s({1, 2, 3, 4, 5}, DSMInstLooped, 1, 4);
    DSMVoice once = VoiceOf(s);
    EXPECT_EQ(MonoSB(once, 9), Shifted({1, 2, 3, 4, 2, 3, 4, 2, 3}));
    DSMVoice twice = VoiceOf(s, 214); // two bytes a frame: 4 -> 1, 5 -> 2
    EXPECT_EQ(MonoSB(twice, 7), Shifted({1, 3, 2, 4, 3, 2, 4}));
    EXPECT_TRUE(twice.Playing);
}

TEST(MixerSB, InvalidLoopsPlayOnce) {
    struct Case {
        std::uint32_t Start, End;
    };
    for (Case c : {Case{2, 2}, Case{3, 1}, Case{0, 4}}) {
        Sample s({1, 2, 3}, DSMInstLooped, c.Start, c.End);
        DSMVoice v = VoiceOf(s);
        EXPECT_EQ(MonoSB(v, 5), Shifted({1, 2, 3, 0, 0})) << c.Start << ".." << c.End;
        EXPECT_FALSE(v.Playing);
    }
}

TEST(MixerSB, SplitCallsGiveTheSameOutput) {
    Sample s({1, 2, 3, 4, 5, 6, 7}, DSMInstLooped, 2, 7);
    DSMVoice whole = VoiceOf(s, 300);
    DSMVoice parts = whole;
    const std::vector<int> expected = MonoSB(whole, 600);
    std::vector<int> got;
    for (std::uint32_t n : {1u, 255u, 256u, 88u}) {
        std::vector<int> part = MonoSB(parts, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(MixerSB, VolumeScalesAndSilentVoicesKeepMoving) {
    Sample s({64, 64, -64, 100, 0});
    DSMVoice full = VoiceOf(s, 428, 64);
    DSMVoice half = VoiceOf(s, 428, 32);
    DSMVoice mute = VoiceOf(s, 428, 0);
    EXPECT_EQ(MonoSB(full, 4), Shifted({64, 64, -64, 100}));
    EXPECT_EQ(MonoSB(half, 4), Shifted({32, 32, -32, 50}));
    EXPECT_EQ(MonoSB(mute, 4), Shifted({0, 0, 0, 0}));
    EXPECT_EQ(mute.Position, 4u);
}

TEST(MixerSB, MasterVolumeBelowSixteenCountsAsSixteenAndTheOutputClips) {
    Sample s({127, -128, 8});
    for (word low : {word{0}, word{1}, word{15}}) {
        DSMVoice a = VoiceOf(s), b = VoiceOf(s);
        EXPECT_EQ(MonoSB(a, 3, low), MonoSB(b, 3, 16)) << low;
    }
    DSMVoice v = VoiceOf(s);
    EXPECT_EQ(MonoSB(v, 3, 16), Shifted({15, -16, 1})); // x 16/128, rounded down
    DSMVoice loud[2] = {VoiceOf(s), VoiceOf(s)};
    std::vector<byte> out(3);
    MixSB(loud, 2, Rate, false, 255, out.data(), 3);
    EXPECT_EQ(out, (std::vector<byte>{255, 0, 128 + 31}));
}

struct BalanceCase {
    byte Balance;
    int Left, Right; // SB output minus 0x80 for a sample of 64 at full volume
};

TEST(MixerSB, BalanceScaleAndSurroundInStereo) {
    Sample s({64});
    for (BalanceCase c : {BalanceCase{0x00, 64, 0},
                          {0x20, 64, 32},
                          {0x40, 64, 64},
                          {0x60, 32, 64},
                          {0x80, 0, 64},
                          {0xA4, 64, -64},
                          {0xFF, 64, -64}}) {
        DSMVoice v = VoiceOf(s, 428, 64, c.Balance);
        byte out[2];
        MixSB(&v, 1, Rate, true, 128, out, 1);
        EXPECT_EQ(out[0] - 128, c.Left) << int(c.Balance);
        EXPECT_EQ(out[1] - 128, c.Right) << int(c.Balance);
    }
}

TEST(MixerSB, BalanceDoesNothingInMono) {
    Sample s({64});
    for (byte balance : {byte{0x00}, byte{0x80}, byte{0xC0}}) {
        DSMVoice v = VoiceOf(s, 428, 64, balance);
        EXPECT_EQ(MonoSB(v, 1), Shifted({64}));
    }
}

TEST(MixerSB, VoicesThatCannotSoundWriteSilence) {
    Sample s({100, 100});
    Sample empty({});
    DSMVoice voices[4] = {VoiceOf(s, 0), VoiceOf(s), VoiceOf(empty), VoiceOf(s)};
    voices[1].Playing = false;
    voices[3].Inst = nullptr;
    std::vector<byte> out(2);
    MixSB(voices, 4, Rate, false, 128, out.data(), 2);
    EXPECT_EQ(out, (std::vector<byte>{128, 128}));
}

TEST(MixerGUS, InterpolatesLinearlyBetweenBytes) {
    Sample ramp({0, 32, 64, 96});
    DSMVoice v = VoiceOf(ramp, 856); // half a byte a frame
    std::int16_t out[20];
    MixGUS(&v, 1, Rate, out, 10);
    const int expected[10] = {0, 1024, 2048, 3072, 4096, 5120, 6144, 3072, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
    }
    EXPECT_FALSE(v.Playing);
}

TEST(MixerGUS, LastLoopByteLeadsIntoTheLoopStart) {
    Sample s({0, 64, 32}, DSMInstLooped, 1, 3);
    DSMVoice v = VoiceOf(s, 856);
    v.Position = 2;
    std::int16_t out[4];
    MixGUS(&v, 1, Rate, out, 2);
    EXPECT_EQ(out[0], 2048);
    EXPECT_EQ(out[2], 3072); // halfway from 32 back to 64
}

TEST(MixerGUS, SurroundIsCentreAndMasterVolumeHasNoPart) {
    Sample s({64});
    for (BalanceCase c :
         {BalanceCase{0x00, 4096, 0}, {0x40, 4096, 4096}, {0x80, 0, 4096}, {0xA4, 4096, 4096}}) {
        DSMVoice v = VoiceOf(s, 428, 64, c.Balance);
        std::int16_t out[2];
        MixGUS(&v, 1, Rate, out, 1);
        EXPECT_EQ(out[0], c.Left) << int(c.Balance);
        EXPECT_EQ(out[1], c.Right) << int(c.Balance);
    }
}

TEST(MixerGUS, ClipsTheSum) {
    // Five frames: ten values, so both the grouped conversion and the one after it clip.
    Sample s({127, -128, 8, 127, -128, 8});
    DSMVoice voices[8];
    for (DSMVoice& v : voices)
        v = VoiceOf(s);
    std::vector<std::int16_t> out(10);
    MixGUS(voices, 8, Rate, out.data(), 5);
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, 32767, -32768, -32768, 4096, 4096, 32767,
                                              32767, -32768, -32768}));
}

// The frame-by-frame definition of the Gravis Ultrasound mix for one voice whose sample
// loops from LoopStart to its last byte: byte x 128 + (next - byte) x the top 7 bits of the
// fraction, times the side's gain. The last byte leads into the loop start, and past the end
// the position carries on from there. Left and right sums, frame by frame.
std::vector<std::int32_t> PlainGUSSums(const std::vector<std::int8_t>& data,
                                       std::uint32_t loopStart, std::uint64_t pos,
                                       std::uint64_t step, int left, int right,
                                       std::uint32_t frames) {
    const std::uint64_t end = std::uint64_t{data.size()} << 32;
    const std::uint64_t length = (data.size() - loopStart) << 32;
    std::vector<std::int32_t> sums;
    for (std::uint32_t i = 0; i < frames; ++i, pos += step) {
        if (pos >= end)
            pos = (std::uint64_t{loopStart} << 32) + (pos - end) % length;
        const auto at = static_cast<std::size_t>(pos >> 32);
        const int next = at + 1 < data.size() ? data[at + 1] : data[loopStart];
        const int f = static_cast<int>((pos >> 25) & 0x7F);
        const int s = data[at] * 128 + (next - data[at]) * f;
        sums.push_back(s * left);
        sums.push_back(s * right);
    }
    return sums;
}

// The card's output for those sums: down 13 bits and clipped.
std::vector<std::int16_t> Clipped(const std::vector<std::int32_t>& sums) {
    std::vector<std::int16_t> out;
    for (std::int32_t x : sums)
        out.push_back(static_cast<std::int16_t>(std::clamp(x >> 13, -32768, 32767)));
    return out;
}

std::vector<std::int16_t> PlainGUS(const std::vector<std::int8_t>& data, std::uint32_t loopStart,
                                   std::uint64_t pos, std::uint64_t step, int left, int right,
                                   std::uint32_t frames) {
    return Clipped(PlainGUSSums(data, loopStart, pos, step, left, right, frames));
}

std::uint64_t StepOf(word period) {
    return (std::uint64_t{DSMPeriodClock} << 32) / (period * 44100ull);
}

std::vector<std::int8_t> NoiseBytes(std::size_t length) {
    std::vector<std::int8_t> data(length);
    std::uint32_t seed = 1;
    for (std::int8_t& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::int8_t>(seed >> 24);
    }
    return data;
}

TEST(MixerGUS, LongRunsMatchTheFrameByFrameDefinition) {
    std::vector<std::int8_t> data = NoiseBytes(20000);
    data[100] = -128; // the extremes, side by side
    data[101] = 127;
    Sample s(data);
    struct Case {
        word Period;
        byte Volume, Balance;
        std::uint32_t Fraction, Frames;
    };
    // Steps below, at and above a byte a frame, and just either side of two bytes; odd frame
    // counts leave a tail after any grouping; every balance side and a fraction that wraps
    // between grouped frames.
    for (Case c : {Case{428, 64, 0x40, 0, 1001}, Case{1712, 64, 0x00, 0xFFFFFFFFu, 3003},
                   Case{113, 37, 0x13, 0x12345678u, 999}, Case{5000, 64, 0x80, 0x7FFFFFFFu, 2},
                   Case{300, 1, 0x6A, 0x80000000u, 1023}, Case{41, 64, 0x20, 0xFFFFFFFFu, 1001},
                   Case{40, 50, 0x60, 0x00000001u, 1001}}) {
        DSMVoice v = VoiceOf(s, c.Period, c.Volume, c.Balance);
        v.Position = 99;
        v.Fraction = c.Fraction;
        const std::uint64_t step = StepOf(c.Period);
        const int level = c.Volume * 64;
        const int left = c.Balance <= 0x40 ? level : c.Volume * (0x80 - c.Balance);
        const int right = c.Balance <= 0x40 ? c.Volume * c.Balance : level;
        const std::uint64_t start = (std::uint64_t{99} << 32) | c.Fraction;
        std::vector<std::int16_t> out(c.Frames * 2);
        MixGUS(&v, 1, GUSMixRate, out.data(), c.Frames);
        EXPECT_EQ(out, PlainGUS(data, 0, start, step, left, right, c.Frames)) << c.Period;
        const std::uint64_t end = start + step * c.Frames;
        EXPECT_EQ(v.Position, static_cast<std::uint32_t>(end >> 32)) << c.Period;
        EXPECT_EQ(v.Fraction, static_cast<std::uint32_t>(end)) << c.Period;
    }
}

TEST(MixerGUS, ShortLoopsMatchTheFrameByFrameDefinition) {
    // Many passes through a short loop: runs end at every offset from the loop's last byte,
    // and near the end of the sample's memory; one sample is shorter than any grouped read.
    for (std::size_t length : {std::size_t{37}, std::size_t{12}}) {
        const std::vector<std::int8_t> data = NoiseBytes(length);
        Sample s(data, DSMInstLooped, 5, static_cast<std::uint32_t>(length));
        for (word period : {word{41}, word{60}, word{113}, word{300}, word{428}, word{1712}}) {
            DSMVoice v = VoiceOf(s, period, 64, 0x30);
            std::vector<std::int16_t> out(3001 * 2);
            MixGUS(&v, 1, GUSMixRate, out.data(), 3001);
            EXPECT_EQ(out, PlainGUS(data, 5, 0, StepOf(period), 64 * 64, 64 * 0x30, 3001))
                << length << " " << period;
        }
    }
}

TEST(MixerGUS, VoicesAddUpBeforeTheOutputIsClipped) {
    // Three voices at different steps and sides: the sums add, and only the total is shifted
    // and clipped.
    const std::vector<std::int8_t> data = NoiseBytes(5000);
    Sample s(data, DSMInstLooped, 0, 5000);
    const word periods[] = {113, 214, 57};
    const byte balances[] = {0x00, 0x40, 0x80};
    DSMVoice voices[3];
    std::vector<std::int32_t> sums(999 * 2, 0);
    for (int i = 0; i < 3; ++i) {
        voices[i] = VoiceOf(s, periods[i], 64, balances[i]);
        const int left = balances[i] <= 0x40 ? 64 * 64 : 64 * (0x80 - balances[i]);
        const int right = balances[i] <= 0x40 ? 64 * balances[i] : 64 * 64;
        const auto one = PlainGUSSums(data, 0, 0, StepOf(periods[i]), left, right, 999);
        std::transform(sums.begin(), sums.end(), one.begin(), sums.begin(), std::plus<>());
    }
    std::vector<std::int16_t> out(999 * 2);
    MixGUS(voices, 3, GUSMixRate, out.data(), 999);
    EXPECT_EQ(out, Clipped(sums));
}

TEST(Mixer, SilentVoicesEndWhereHeardOnesDo) {
    // A voice at volume 0 is not mixed, but it must leave its position, and its end, exactly
    // where the same voice heard would: through many loop passes, before the loop start,
    // and a one-shot ending inside the call, at its very start, or not at all.
    const std::vector<std::int8_t> data = NoiseBytes(37);
    Sample looped(data, DSMInstLooped, 5, 37), once(data);
    struct Case {
        const Sample* S;
        word Period;
        std::uint32_t Position, Fraction, Frames;
    };
    for (Case c : {Case{&looped, 60, 0, 0, 3001}, Case{&looped, 113, 36, 0xFFFFFFFFu, 777},
                   Case{&looped, 1712, 2, 0x80000000u, 5}, Case{&looped, 1, 0, 0, 300},
                   Case{&once, 300, 0, 0x12345678u, 700}, Case{&once, 428, 36, 0xFFFFFFFFu, 2},
                   Case{&once, 428, 37, 0, 9}, Case{&once, 5000, 3, 0, 40}}) {
        for (bool gus : {false, true}) {
            DSMVoice heard = VoiceOf(*c.S, c.Period, 64), silent = VoiceOf(*c.S, c.Period, 0);
            for (DSMVoice* v : {&heard, &silent}) {
                v->Position = c.Position;
                v->Fraction = c.Fraction;
            }
            // The silent voice mixes last, so the buffers end up holding its output.
            std::vector<std::int16_t> gusOut(c.Frames * 2);
            std::vector<byte> sbOut(c.Frames * 2, 128);
            for (DSMVoice* v : {&heard, &silent}) {
                if (gus)
                    MixGUS(v, 1, GUSMixRate, gusOut.data(), c.Frames);
                else
                    MixSB(v, 1, 22050, true, 64, sbOut.data(), c.Frames);
            }
            EXPECT_TRUE(std::all_of(gusOut.begin(), gusOut.end(), [](int x) { return x == 0; }));
            EXPECT_TRUE(std::all_of(sbOut.begin(), sbOut.end(), [](int x) { return x == 128; }));
            EXPECT_EQ(silent.Playing, heard.Playing) << c.Period << ' ' << gus;
            EXPECT_EQ(silent.Position, heard.Position) << c.Period << ' ' << gus;
            EXPECT_EQ(silent.Fraction, heard.Fraction) << c.Period << ' ' << gus;
        }
    }
}

TEST(Mixer, HugeStepsAndLatePositionsStayInsideTheSample) {
    Sample looped({1, 2, 3, 4}, DSMInstLooped, 1, 4);
    Sample once({1, 2, 3, 4});
    for (word period : {word{1}, word{2}, word{3}, word{428}, word{65535}}) {
        DSMVoice a = VoiceOf(looped, period), b = VoiceOf(once, period);
        a.Position = 70000;
        std::vector<byte> sb(512);
        std::vector<std::int16_t> gus(1024);
        MixSB(&a, 1, 4000, true, 64, sb.data(), 256);
        MixGUS(&b, 1, GUSMixRate, gus.data(), 512);
        EXPECT_TRUE(a.Playing);
        EXPECT_LT(a.Position, 4u);
    }
}

// The frame-by-frame definition of the Sound Blaster mix for voices whose samples loop from
// LoopStart to their last byte: each side's sum of the nearest bytes times the voice's gains,
// times the master volume, down 19 bits, clipped, plus 128.
struct SBVoice {
    std::uint64_t Pos, Step;
    int Left, Right;
};

std::vector<byte> PlainSB(const std::vector<std::int8_t>& data, std::uint32_t loopStart,
                          std::vector<SBVoice> voices, int channels, int amp,
                          std::uint32_t frames) {
    const std::uint64_t end = std::uint64_t{data.size()} << 32;
    const std::uint64_t length = (data.size() - loopStart) << 32;
    std::vector<byte> out;
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::int64_t left = 0, right = 0;
        for (SBVoice& v : voices) {
            if (v.Pos >= end)
                v.Pos = (std::uint64_t{loopStart} << 32) + (v.Pos - end) % length;
            const int s = data[v.Pos >> 32];
            left += s * v.Left;
            right += s * v.Right;
            v.Pos += v.Step;
        }
        for (std::int64_t sum : {left, right}) {
            out.push_back(
                static_cast<byte>(std::clamp<std::int64_t>((sum * amp) >> 19, -128, 127) + 128));
            if (channels == 1)
                break;
        }
    }
    return out;
}

TEST(MixerSB, LongRunsMatchTheFrameByFrameDefinition) {
    // Steps below, at and above a byte a frame, and around two bytes; odd frame counts leave
    // a tail after any grouping; mono and stereo, surround, and master volumes from quiet to
    // far past clipping, with up to eleven voices (an odd number leaves one unpaired).
    const std::vector<std::int8_t> data = NoiseBytes(20000);
    Sample s(data, DSMInstLooped, 100, 20000);
    struct Case {
        std::uint32_t Rate;
        bool Stereo;
        word Master;
        int Voices;
        std::uint32_t Frames;
    };
    for (Case c : {Case{44100, true, 16, 1, 1001}, Case{44100, false, 48, 4, 3003},
                   Case{22050, true, 64, 11, 999}, Case{8000, false, 255, 7, 1023},
                   Case{16000, true, 65535, 3, 2048}, Case{4000, true, 30, 16, 777},
                   Case{44100, false, 600, 9, 4099}}) {
        DSMVoice voices[16];
        std::vector<SBVoice> plain;
        for (int i = 0; i < c.Voices; ++i) {
            const auto period = static_cast<word>(41 + 97 * i);
            const auto volume = static_cast<byte>(64 - 4 * i);
            const auto balance = static_cast<byte>(0x17 * i);
            voices[i] = VoiceOf(s, period, volume, balance);
            voices[i].Position = static_cast<std::uint32_t>(131 * i);
            voices[i].Fraction = 0x9E3779B9u * static_cast<std::uint32_t>(i);
            const MixGains g = VoiceGains(voices[i], c.Stereo ? 2 : 1, false);
            plain.push_back(
                SBVoice{(std::uint64_t{voices[i].Position} << 32) | voices[i].Fraction,
                        (std::uint64_t{DSMPeriodClock} << 32) / (std::uint64_t{period} * c.Rate),
                        g.Left, g.Right});
        }
        const int channels = c.Stereo ? 2 : 1;
        std::vector<byte> out(c.Frames * channels);
        MixSB(voices, c.Voices, c.Rate, c.Stereo, c.Master, out.data(), c.Frames);
        EXPECT_EQ(out, PlainSB(data, 100, plain, channels, std::max<int>(c.Master, 16), c.Frames))
            << c.Rate << (c.Stereo ? " stereo " : " mono ") << c.Master << " " << c.Voices;
    }
}

TEST(Mixer, CardsTakingTurnsOnAVoiceMixAsEachDoesAlone) {
    // The loops may keep what they make for a voice's step from call to call: both cards at
    // the same rate and period taking turns on voice 0, and a period that changes and comes
    // back, still mix as their definitions.
    const std::vector<std::int8_t> data = NoiseBytes(20000);
    Sample s(data, DSMInstLooped, 100, 20000);
    DSMVoice sb = VoiceOf(s, 300), gus = VoiceOf(s, 300);
    std::uint64_t pos = 0;
    for (word period : {word{300}, word{300}, word{150}, word{150}, word{300}}) {
        sb.Period = gus.Period = period;
        const std::uint64_t step = StepOf(period);
        std::vector<byte> sbOut(2 * 700);
        std::vector<std::int16_t> gusOut(2 * 700);
        MixSB(&sb, 1, 44100, true, 16, sbOut.data(), 700);
        MixGUS(&gus, 1, GUSMixRate, gusOut.data(), 700);
        EXPECT_EQ(sbOut, PlainSB(data, 100, {SBVoice{pos, step, 4096, 4096}}, 2, 16, 700))
            << period;
        EXPECT_EQ(gusOut, PlainGUS(data, 100, pos, step, 4096, 4096, 700)) << period;
        pos += step * 700;
    }
}

// Every set of the mixer's loops this processor runs gives the same output and leaves the
// voices in the same state, for both cards: one-shots that end inside a call, short and long
// loops, silent voices, steps from tiny to huge, and call lengths around the group sizes.
TEST(Mixer, EveryPathGivesTheSameOutput) {
    const MixPathList paths = MixPathsHere();
    ASSERT_GE(paths.Count, 1u);
    EXPECT_STREQ(paths.Paths[paths.Count - 1]->Name, "plain");
    const std::vector<std::int8_t> data = NoiseBytes(3000);
    Sample once(data), looped(data, DSMInstLooped, 2000, 3000),
        tiny(NoiseBytes(20), DSMInstLooped, 3, 20);
    const Sample* samples[] = {&once, &looped, &tiny};
    std::uint32_t seed = 5;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 40; ++round) {
        DSMVoice start[16];
        const int count = 1 + static_cast<int>(next(16));
        for (int i = 0; i < count; ++i) {
            start[i] = VoiceOf(*samples[next(3)], static_cast<word>(1 + next(2000)),
                               static_cast<byte>(next(66)), static_cast<byte>(next(256)));
            start[i].Position = next(3000);
            start[i].Fraction = next(1u << 24) << 8;
        }
        const auto rate = static_cast<std::uint32_t>(4000 + next(41000));
        const bool stereo = next(2) == 1;
        const auto master = static_cast<word>(next(300));
        const std::uint32_t calls[] = {1 + next(40), 31 + next(3), 1024 + next(300), 882};
        std::vector<std::vector<byte>> sb;
        std::vector<std::vector<std::int16_t>> gus;
        std::vector<std::vector<std::uint32_t>> ends;
        for (std::size_t p = 0; p < paths.Count; ++p) {
            DSMVoice sbVoices[16], gusVoices[16];
            std::copy(start, start + count, sbVoices);
            std::copy(start, start + count, gusVoices);
            std::vector<byte> sbOut;
            std::vector<std::int16_t> gusOut;
            for (std::uint32_t n : calls) {
                std::vector<byte> a(n * 2);
                std::vector<std::int16_t> b(n * 2);
                MixSBWith(*paths.Paths[p], sbVoices, count, rate, stereo, master, a.data(), n);
                MixGUSWith(*paths.Paths[p], gusVoices, count, GUSMixRate, b.data(), n);
                sbOut.insert(sbOut.end(), a.begin(), a.begin() + n * (stereo ? 2 : 1));
                gusOut.insert(gusOut.end(), b.begin(), b.end());
            }
            std::vector<std::uint32_t> end;
            for (int i = 0; i < count; ++i)
                for (const DSMVoice& v : {sbVoices[i], gusVoices[i]})
                    end.insert(end.end(), {v.Position, v.Fraction, v.Playing ? 1u : 0u});
            sb.push_back(sbOut);
            gus.push_back(gusOut);
            ends.push_back(end);
        }
        for (std::size_t p = 1; p < paths.Count; ++p) {
            SCOPED_TRACE(std::string(paths.Paths[p]->Name) + " against " + paths.Paths[0]->Name +
                         ", round " + std::to_string(round));
            EXPECT_EQ(sb[p], sb[0]);
            EXPECT_EQ(gus[p], gus[0]);
            EXPECT_EQ(ends[p], ends[0]);
        }
    }
}

// DSM_MIX chooses the path for the run (ctest runs the mixer's tests on each); without it
// the fastest the processor runs is used.
TEST(Mixer, TheChosenPathIsTheOneAskedFor) {
    const char* asked = std::getenv("DSM_MIX");
    const MixPathList paths = MixPathsHere();
    EXPECT_STREQ(MixKernelsInUse().Name,
                 asked != nullptr && *asked != '\0' ? asked : paths.Paths[0]->Name);
}

} // namespace
