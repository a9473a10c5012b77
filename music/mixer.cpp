#include "music/mixer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t BlockFrames = 256;
constexpr int FullLevel = 64; // a side's level at full; volumes are 0-64 too

struct Gains {
    std::int32_t Left, Right; // volume x side level, 0-4096 (negative: phase-inverted)
};

Gains VoiceGains(const DSMVoice& Voice, int Channels, bool SurroundAsCentre) {
    const std::int32_t vol = std::min<std::int32_t>(Voice.Volume, 64);
    const std::int32_t bal = Voice.Balance;
    if (Channels == 1)
        return {vol * FullLevel, 0};
    if (bal > 0x80)
        return {vol * FullLevel, SurroundAsCentre ? vol * FullLevel : -vol * FullLevel};
    if (bal <= 0x40)
        return {vol * FullLevel, vol * bal};
    return {vol * (0x80 - bal), vol * FullLevel};
}

// The part of the sample that plays: up to End, then from Start again when looped.
struct Span {
    std::uint32_t Start, End;
    bool Looped;
};

Span SpanOf(const DSMInst& Inst) {
    const bool looped = (Inst.Flags & DSMInstLooped) != 0 && Inst.LoopStart < Inst.LoopEnd &&
                        Inst.LoopEnd <= Inst.Length;
    if (looped)
        return {Inst.LoopStart, Inst.LoopEnd, true};
    return {0, Inst.Length, false};
}

// One voice into Acc (Channels int32 per frame). Positions are 32.32 fixed point.
template <bool Interpolate, int Channels>
void MixVoice(DSMVoice& Voice, std::int32_t* Acc, std::uint32_t Frames, std::uint32_t Rate,
              Gains g) {
    if (!Voice.Playing || Voice.Inst == nullptr || Voice.Inst->Address == nullptr ||
        Voice.Period == 0 || Rate == 0)
        return;
    const std::int8_t* data = Voice.Inst->Address;
    const Span span = SpanOf(*Voice.Inst);
    const std::uint64_t step =
        (std::uint64_t{DSMPeriodClock} << 32) / (std::uint64_t{Voice.Period} * Rate);
    const std::uint64_t end = std::uint64_t{span.End} << 32;
    const bool silent = g.Left == 0 && g.Right == 0;
    std::uint64_t pos = (std::uint64_t{Voice.Position} << 32) | Voice.Fraction;

    // Past the end: back into the loop, or the voice falls silent.
    const auto wrap = [&] {
        if (pos < end)
            return true;
        if (!span.Looped) {
            Voice.Playing = false;
            return false;
        }
        const std::uint64_t length = std::uint64_t{span.End - span.Start} << 32;
        pos = (std::uint64_t{span.Start} << 32) + (pos - end) % length;
        return true;
    };
    std::uint32_t done = 0;
    while (done < Frames && wrap()) {
        const auto idx = static_cast<std::uint32_t>(pos >> 32);
        if (Interpolate && idx + 1 >= span.End) {
            // The last byte: it leads into the loop start, or into silence.
            const std::int32_t s0 = data[idx];
            const std::int32_t s1 = span.Looped ? data[span.Start] : 0;
            const auto f = static_cast<std::int32_t>((pos >> 25) & 0x7F);
            const std::int32_t s = s0 * 128 + (s1 - s0) * f;
            Acc[done * Channels] += s * g.Left;
            if constexpr (Channels == 2)
                Acc[done * 2 + 1] += s * g.Right;
            pos += step;
            ++done;
            continue;
        }
        // Frames that stay inside the safe part need no checks.
        const std::uint64_t limit = std::uint64_t{Interpolate ? span.End - 1 : span.End} << 32;
        const auto n = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((limit - pos + step - 1) / step, Frames - done));
        std::int32_t* a = Acc + done * Channels;
        if (silent) {
            pos += step * n;
        } else {
            // Samples first, then the gains in a loop that the compiler can vectorize.
            std::int32_t s[BlockFrames];
            for (std::uint32_t i = 0; i < n; ++i) {
                const auto at = static_cast<std::uint32_t>(pos >> 32);
                if constexpr (Interpolate) {
                    const auto f = static_cast<std::int32_t>((pos >> 25) & 0x7F);
                    s[i] = data[at] * 128 + (data[at + 1] - data[at]) * f;
                } else {
                    s[i] = data[at];
                }
                pos += step;
            }
            if constexpr (Channels == 2) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    a[2 * i] += s[i] * g.Left;
                    a[2 * i + 1] += s[i] * g.Right;
                }
            } else {
                for (std::uint32_t i = 0; i < n; ++i)
                    a[i] += s[i] * g.Left;
            }
        }
        done += n;
    }
    if (Voice.Playing)
        wrap();
    Voice.Position = static_cast<std::uint32_t>(pos >> 32);
    Voice.Fraction = static_cast<std::uint32_t>(pos);
}

template <bool Interpolate, int Channels>
void MixVoices(DSMVoice* Voices, int Count, std::int32_t* Acc, std::uint32_t Frames,
               std::uint32_t Rate, bool SurroundAsCentre) {
    std::memset(Acc, 0, sizeof(std::int32_t) * Frames * Channels);
    for (int v = 0; v < Count; ++v)
        MixVoice<Interpolate, Channels>(Voices[v], Acc, Frames, Rate,
                                        VoiceGains(Voices[v], Channels, SurroundAsCentre));
}

} // namespace

void MixSB(DSMVoice* Voices, int Count, std::uint32_t Rate, bool Stereo, word MasterVolume,
           byte* Out, std::uint32_t Frames) {
    const std::int64_t amp = std::max<word>(MasterVolume, 16);
    const std::uint32_t channels = Stereo ? 2 : 1;
    std::int32_t acc[BlockFrames * 2];
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        if (Stereo)
            MixVoices<false, 2>(Voices, Count, acc, n, Rate, false);
        else
            MixVoices<false, 1>(Voices, Count, acc, n, Rate, false);
        for (std::uint32_t i = 0; i < n * channels; ++i) {
            const std::int64_t s = std::clamp<std::int64_t>((acc[i] * amp) >> 19, -128, 127);
            Out[i] = static_cast<byte>(s + 128);
        }
        Out += n * channels;
        Frames -= n;
    }
}

void MixGUS(DSMVoice* Voices, int Count, std::uint32_t Rate, std::int16_t* Out,
            std::uint32_t Frames) {
    std::int32_t acc[BlockFrames * 2];
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        MixVoices<true, 2>(Voices, Count, acc, n, Rate, true);
        for (std::uint32_t i = 0; i < n * 2; ++i)
            Out[i] = static_cast<std::int16_t>(std::clamp(acc[i] >> 13, -32768, 32767));
        Out += n * 2;
        Frames -= n;
    }
}
