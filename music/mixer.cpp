#include "music/mixer.h"

#include "music/mixer_avx2.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t BlockFrames = 1024;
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

// Where a voice's frames add up: frame i's left side at Left[i x Stride], its right side
// at Right[i x Stride]. The Sound Blaster mix interleaves the sides (stride 2, or 1 in
// mono); the Gravis Ultrasound mix keeps them in two separate rows (stride 1).
struct Sums {
    std::int32_t* Left;
    std::int32_t* Right;
};

#if defined(__SSE2__)
// The Gravis Ultrasound's frames, four at a time; pos, sums and n move past them. Per frame
// one 16-bit load fetches both neighbouring bytes, and one multiply-add (pmaddwd)
// interpolates them: byte x (128 - f) + next x f, which is byte x 128 + (next - byte) x f
// exactly. That fits 16 bits, so a multiply-add against (gain, 0) pairs scales it.
void MixGrouped(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step, Sums& sums,
                std::uint32_t& n, Gains g) {
    const auto low = [](std::uint64_t x) {
        return static_cast<int>(static_cast<std::uint32_t>(x));
    };
    const auto pair = [data](std::uint64_t p) {
        std::int16_t bytes;
        std::memcpy(&bytes, data + (p >> 32), sizeof bytes);
        return bytes;
    };
    const __m128i left = _mm_set1_epi32(g.Left & 0xFFFF);
    const __m128i right = _mm_set1_epi32(g.Right & 0xFFFF);
    const __m128i full = _mm_set1_epi32(128);
    // The four frames' fractions; only their low 32 bits matter, so they wrap freely.
    __m128i frac =
        _mm_setr_epi32(low(pos), low(pos + step), low(pos + 2 * step), low(pos + 3 * step));
    const __m128i fracStep = _mm_set1_epi32(low(4 * step));
    for (; n >= 4; n -= 4, sums.Left += 4, sums.Right += 4, pos += 4 * step) {
        const __m128i bytes = _mm_setr_epi16(pair(pos), pair(pos + step), pair(pos + 2 * step),
                                             pair(pos + 3 * step), 0, 0, 0, 0);
        // Each byte doubled into an int16 lane's high half; the shift then sign-extends it.
        const __m128i samples = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
        const __m128i f = _mm_srli_epi32(frac, 25);
        const __m128i weights = _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(f, 16), full), f);
        const __m128i s = _mm_madd_epi16(samples, weights);
        frac = _mm_add_epi32(frac, fracStep);
        auto* l = reinterpret_cast<__m128i*>(sums.Left);
        auto* r = reinterpret_cast<__m128i*>(sums.Right);
        _mm_storeu_si128(l, _mm_add_epi32(_mm_loadu_si128(l), _mm_madd_epi16(s, left)));
        _mm_storeu_si128(r, _mm_add_epi32(_mm_loadu_si128(r), _mm_madd_epi16(s, right)));
    }
}
#endif

// Frames that stay inside the safe part of the sample: no checks. Positions are 32.32 fixed
// point; the interpolation uses the top 7 bits of the fraction. length is the sample's size
// in memory, which the grouped loops may read ahead within.
template <bool Interpolate, int Stride>
void MixRun(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos, std::uint64_t step,
            Sums sums, std::uint32_t n, Gains g) {
    if constexpr (Interpolate) {
#if defined(DSM_MIX_AVX2)
        if (MixHasAvx2())
            MixGUSGroupsAvx2(data, length, pos, step, sums.Left, sums.Right, n, g.Left, g.Right);
#endif
#if defined(__SSE2__)
        MixGrouped(data, pos, step, sums, n, g);
#endif
    }
    for (std::uint32_t i = 0; i < n; ++i, pos += step) {
        const auto at = static_cast<std::uint32_t>(pos >> 32);
        std::int32_t s = data[at];
        if constexpr (Interpolate) {
            const auto f = static_cast<std::int32_t>((pos >> 25) & 0x7F);
            s = s * 128 + (data[at + 1] - s) * f;
        }
        sums.Left[i * Stride] += s * g.Left;
        if (sums.Right != nullptr)
            sums.Right[i * Stride] += s * g.Right;
    }
}

// One voice into sums.
template <bool Interpolate, int Stride>
void MixVoice(DSMVoice& Voice, Sums sums, std::uint32_t Frames, std::uint32_t Rate, Gains g) {
    if (!Voice.Playing || Voice.Inst == nullptr || Voice.Inst->Address == nullptr ||
        Voice.Period == 0 || Rate == 0)
        return;
    const std::int8_t* data = Voice.Inst->Address;
    const Span span = SpanOf(*Voice.Inst);
    const std::uint64_t step =
        (std::uint64_t{DSMPeriodClock} << 32) / (std::uint64_t{Voice.Period} * Rate);
    const std::uint64_t end = std::uint64_t{span.End} << 32;
    std::uint64_t pos = (std::uint64_t{Voice.Position} << 32) | Voice.Fraction;

    const std::uint64_t loopStart = std::uint64_t{span.Start} << 32;
    const std::uint64_t loopLength = std::uint64_t{span.End - span.Start} << 32;

    // Past the end: back into the loop, or the voice falls silent.
    const auto wrap = [&] {
        if (pos < end)
            return true;
        if (!span.Looped) {
            Voice.Playing = false;
            return false;
        }
        pos = loopStart + (pos - end) % loopLength;
        return true;
    };
    if (g.Left == 0 && g.Right == 0) {
        // Nothing to hear: move the position in one step, to where frame by frame would
        // leave it (a one-shot stops on the first frame at or past its end).
        if (wrap()) {
            const std::uint64_t ahead = end - pos;
            const std::uint64_t frames =
                span.Looped ? Frames : std::min<std::uint64_t>((ahead + step - 1) / step, Frames);
            const std::uint64_t move = step * frames;
            pos =
                move < ahead || !span.Looped ? pos + move : loopStart + (move - ahead) % loopLength;
            wrap();
        }
        Voice.Position = static_cast<std::uint32_t>(pos >> 32);
        Voice.Fraction = static_cast<std::uint32_t>(pos);
        return;
    }
    const auto from = [&](std::uint32_t frame) {
        return Sums{sums.Left + frame * Stride,
                    sums.Right != nullptr ? sums.Right + frame * Stride : nullptr};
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
            sums.Left[done * Stride] += s * g.Left;
            if (sums.Right != nullptr)
                sums.Right[done * Stride] += s * g.Right;
            pos += step;
            ++done;
            continue;
        }
        const std::uint64_t limit = std::uint64_t{Interpolate ? span.End - 1 : span.End} << 32;
        const auto n = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((limit - pos + step - 1) / step, Frames - done));
        MixRun<Interpolate, Stride>(data, Voice.Inst->Length, pos, step, from(done), n, g);
        done += n;
    }
    if (Voice.Playing)
        wrap();
    Voice.Position = static_cast<std::uint32_t>(pos >> 32);
    Voice.Fraction = static_cast<std::uint32_t>(pos);
}

template <bool Interpolate, int Stride>
void MixVoices(DSMVoice* Voices, int Count, Sums sums, std::uint32_t Frames, std::uint32_t Rate,
               int Channels, bool SurroundAsCentre) {
    for (int v = 0; v < Count; ++v)
        MixVoice<Interpolate, Stride>(Voices[v], sums, Frames, Rate,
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
        std::memset(acc, 0, sizeof(std::int32_t) * n * channels);
        if (Stereo)
            MixVoices<false, 2>(Voices, Count, {acc, acc + 1}, n, Rate, 2, false);
        else
            MixVoices<false, 1>(Voices, Count, {acc, nullptr}, n, Rate, 1, false);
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
    alignas(32) std::int32_t left[BlockFrames];
    alignas(32) std::int32_t right[BlockFrames];
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        std::memset(left, 0, sizeof(std::int32_t) * n);
        std::memset(right, 0, sizeof(std::int32_t) * n);
        MixVoices<true, 1>(Voices, Count, {left, right}, n, Rate, 2, true);
        std::uint32_t i = 0;
#if defined(__SSE2__)
        // The saturating pack clips eight values at once, exactly as the plain loop does.
        for (; i + 4 <= n; i += 4) {
            const __m128i l =
                _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(left + i)), 13);
            const __m128i r =
                _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(right + i)), 13);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i * 2),
                             _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r)));
        }
#endif
        for (; i < n; ++i) {
            Out[i * 2] = static_cast<std::int16_t>(std::clamp(left[i] >> 13, -32768, 32767));
            Out[i * 2 + 1] = static_cast<std::int16_t>(std::clamp(right[i] >> 13, -32768, 32767));
        }
        Out += n * 2;
        Frames -= n;
    }
}
