// Both mixers, a block of frames at a time in two passes (see mixer_kernels.h): each heard
// voice's values, then the sums converted to the card's output, with the set of loops chosen
// for this run.
#include "music/mixer.h"

#include "music/mixer_kernels.h"
#include "music/mixer_voice.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t BlockFrames = 1024;
// The sums' widest group of frames; BlockFrames is a multiple of it.
constexpr std::uint32_t SumGroup = 32;
// A voice's row of values: a block's, and room past it for what the kernels may write there
// and for a group of zeros after its last value.
constexpr std::uint32_t RowValues = BlockFrames + std::max(MixValuesSlack, SumGroup);

// Room for every voice's values for a block, kept from call to call.
struct Block {
    std::vector<std::int16_t> Values;
    std::vector<MixPair> Pairs;
    std::vector<MixPair> Tail;  // the pairs from the block's last partial group on
    std::vector<MixStep> Steps; // each voice's, by its number
    std::vector<MixKeep> Keeps; // each voice's, by its number
};

std::uint32_t WholeGroups(std::uint32_t n) {
    return n / SumGroup * SumGroup;
}

std::int32_t PairOf(std::int32_t first, std::int32_t second) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(first) & 0xFFFF) |
                                     (static_cast<std::uint32_t>(second) << 16));
}

// The loudest of a voice's n values at its volume, on the scale of DSMFullLevel: values that
// interpolate carry 7 more bits than the sample's bytes.
template <bool Interpolate>
std::uint16_t LevelOf(const std::int16_t* values, std::uint32_t n, byte volume) {
    std::int32_t peak = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(std::int32_t{values[i]}));
    const std::int32_t full = Interpolate ? peak : peak * 128;
    return static_cast<std::uint16_t>(
        std::min<std::int32_t>(full * std::min<byte>(volume, 64) / 64, DSMFullLevel));
}

// The first pass for n frames: the values of every heard voice, paired; returns the pairs.
template <bool Interpolate>
std::size_t VoiceValues(const MixKernels& k, Block& b, DSMVoice* voices, std::size_t count,
                        std::uint32_t rate, int channels, std::uint32_t n) {
    if (b.Values.size() < count * RowValues) {
        b.Values.resize(count * RowValues);
        b.Pairs.resize((count + 1) / 2);
        b.Tail.resize((count + 1) / 2);
        b.Steps.resize(count);
        b.Keeps.resize(count);
    }
    std::size_t heard = 0;
    for (std::size_t v = 0; v < count; ++v) {
        DSMVoice& voice = voices[v];
        // The Gravis Ultrasound, which interpolates, takes surround as centre.
        const MixGains g = VoiceGains(voice, channels, Interpolate);
        const bool muted = v < DSMMaxVoices && (DSMMutedVoices >> v & 1) != 0;
        std::int16_t* row = b.Values.data() + heard * RowValues;
        const std::uint32_t walked = WalkVoice<Interpolate>(
            voice, b.Steps[v], n, rate, !muted && (g.Left != 0 || g.Right != 0),
            [&k, &keep = b.Keeps[v], row](const MixRun& run) {
                (Interpolate ? k.Interpolate : k.Nearest)(run.Data, run.Length, run.Pos, run.Step,
                                                          keep, row + run.First, run.Count);
            },
            [row](std::uint32_t frame, std::int32_t s) {
                row[frame] = static_cast<std::int16_t>(s);
            });
        if (walked == 0)
            continue;
        if (DSMMeasureLevels && v < DSMMaxVoices)
            DSMVoiceLevels[v] =
                std::max(DSMVoiceLevels[v], LevelOf<Interpolate>(row, walked, voice.Volume));
        // Zeros from the voice's last value to the end of its last group: a group's worth, in a
        // few fixed stores, unless a one-shot ended further back.
        const std::uint32_t end = std::min(WholeGroups(n + SumGroup - 1), BlockFrames);
        if (end - walked <= SumGroup)
            std::fill_n(row + walked, SumGroup, std::int16_t{0});
        else
            std::fill(row + walked, row + end, std::int16_t{0});
        MixPair& pair = b.Pairs[heard / 2];
        if (heard % 2 == 0) {
            pair = MixPair{row, row, PairOf(g.Left, 0), PairOf(g.Right, 0)};
        } else {
            pair.Second = row;
            pair.LeftGains = PairOf(pair.LeftGains, g.Left);
            pair.RightGains = PairOf(pair.RightGains, g.Right);
        }
        ++heard;
    }
    return (heard + 1) / 2;
}

// The sums of n frames of channels values each into out: the whole groups straight in; a
// last partial group is summed whole into a scratch buffer (the rows hold zeros up to the
// group's end), and only its frames are kept. sum(pairs, frames, to) sums from the pairs'
// first frame.
template <typename Value, typename Sum>
void SumBlock(Block& b, std::size_t pairs, std::uint32_t n, int channels, Value* out,
              const Sum& sum) {
    const std::uint32_t whole = WholeGroups(n);
    if (whole > 0)
        sum(b.Pairs.data(), whole, out);
    if (whole == n)
        return;
    for (std::size_t p = 0; p < pairs; ++p) {
        const MixPair& from = b.Pairs[p];
        b.Tail[p] =
            MixPair{from.First + whole, from.Second + whole, from.LeftGains, from.RightGains};
    }
    const auto width = static_cast<std::size_t>(channels);
    Value scratch[SumGroup * 2];
    sum(b.Tail.data(), SumGroup, scratch);
    std::copy_n(scratch, (n - whole) * width, out + whole * width);
}

thread_local Block Blocks;

} // namespace

void MixSBWith(const MixKernels& Kernels, DSMVoice* Voices, int Count, std::uint32_t Rate,
               bool Stereo, word MasterVolume, byte* Out, std::uint32_t Frames) {
    const std::int32_t amp = std::max<word>(MasterVolume, 16);
    const int channels = Stereo ? 2 : 1;
    const auto voices = static_cast<std::size_t>(std::max(Count, 0));
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        const std::size_t pairs =
            VoiceValues<false>(Kernels, Blocks, Voices, voices, Rate, channels, n);
        SumBlock(Blocks, pairs, n, channels, Out,
                 [&](const MixPair* p, std::uint32_t frames, byte* to) {
                     Kernels.SumSB(p, pairs, frames, amp, channels, to);
                 });
        Out += n * static_cast<std::uint32_t>(channels);
        Frames -= n;
    }
}

void MixGUSWith(const MixKernels& Kernels, DSMVoice* Voices, int Count, std::uint32_t Rate,
                std::int16_t* Out, std::uint32_t Frames) {
    const auto voices = static_cast<std::size_t>(std::max(Count, 0));
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        const std::size_t pairs = VoiceValues<true>(Kernels, Blocks, Voices, voices, Rate, 2, n);
        SumBlock(Blocks, pairs, n, 2, Out,
                 [&](const MixPair* p, std::uint32_t frames, std::int16_t* to) {
                     Kernels.SumGUS(p, pairs, frames, to);
                 });
        Out += n * 2;
        Frames -= n;
    }
}

void MixSB(DSMVoice* Voices, int Count, std::uint32_t Rate, bool Stereo, word MasterVolume,
           byte* Out, std::uint32_t Frames) {
    MixSBWith(MixKernelsInUse(), Voices, Count, Rate, Stereo, MasterVolume, Out, Frames);
}

void MixGUS(DSMVoice* Voices, int Count, std::uint32_t Rate, std::int16_t* Out,
            std::uint32_t Frames) {
    MixGUSWith(MixKernelsInUse(), Voices, Count, Rate, Out, Frames);
}
