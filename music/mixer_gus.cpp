// The Gravis Ultrasound: 16-bit signed stereo, linear interpolation, in two passes (see
// mixer_gus.h), each with AVX2 or SSE2 where the processor has them and plain code for the
// rest.
#include "music/mixer.h"

#include "music/mixer_gus.h"
#include "music/mixer_voice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t BlockFrames = 1024;

#if defined(__SSE2__)
// Four frames at a time. Per frame one 16-bit load fetches both neighbouring bytes, and one
// multiply-add (pmaddwd) weighs them: byte x (128 - f) + next x f.
void InterpolateGroupsSse2(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                           std::int16_t*& values, std::uint32_t& n) {
    const auto low = [](std::uint64_t x) {
        return static_cast<int>(static_cast<std::uint32_t>(x));
    };
    const auto pair = [data](std::uint64_t p) {
        std::int16_t bytes;
        std::memcpy(&bytes, data + (p >> 32), sizeof bytes);
        return bytes;
    };
    const __m128i full = _mm_set1_epi32(128);
    // The four frames' fractions; only their low 32 bits matter, so they wrap freely.
    __m128i frac =
        _mm_setr_epi32(low(pos), low(pos + step), low(pos + 2 * step), low(pos + 3 * step));
    const __m128i fracStep = _mm_set1_epi32(low(4 * step));
    for (; n >= 4; n -= 4, values += 4, pos += 4 * step) {
        const __m128i bytes = _mm_setr_epi16(pair(pos), pair(pos + step), pair(pos + 2 * step),
                                             pair(pos + 3 * step), 0, 0, 0, 0);
        // Each byte doubled into an int16 lane's high half; the shift then sign-extends it.
        const __m128i samples = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
        const __m128i f = _mm_srli_epi32(frac, 25);
        const __m128i weights = _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(f, 16), full), f);
        const __m128i s = _mm_madd_epi16(samples, weights);
        frac = _mm_add_epi32(frac, fracStep);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(values), _mm_packs_epi32(s, s));
    }
}

// Eight frames at a time, a pair of voices at a time: their values side by side in 16-bit
// pairs, and one multiply-add (pmaddwd) against the pair of gains sums both voices for a
// side.
std::uint32_t SumPairsSse2(const MixPair* pairs, std::size_t count, std::uint32_t from,
                           std::uint32_t n, std::int16_t* out) {
    std::uint32_t i = from;
    for (; i + 8 <= n; i += 8) {
        __m128i left0 = _mm_setzero_si128(), left1 = left0, right0 = left0, right1 = left0;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->First + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->Second + i));
            const __m128i low = _mm_unpacklo_epi16(a, b);
            const __m128i high = _mm_unpackhi_epi16(a, b);
            const __m128i gl = _mm_set1_epi32(p->LeftGains);
            const __m128i gr = _mm_set1_epi32(p->RightGains);
            left0 = _mm_add_epi32(left0, _mm_madd_epi16(low, gl));
            left1 = _mm_add_epi32(left1, _mm_madd_epi16(high, gl));
            right0 = _mm_add_epi32(right0, _mm_madd_epi16(low, gr));
            right1 = _mm_add_epi32(right1, _mm_madd_epi16(high, gr));
        }
        left0 = _mm_srai_epi32(left0, 13);
        left1 = _mm_srai_epi32(left1, 13);
        right0 = _mm_srai_epi32(right0, 13);
        right1 = _mm_srai_epi32(right1, 13);
        auto* o = reinterpret_cast<__m128i*>(out + i * 2);
        _mm_storeu_si128(o, _mm_packs_epi32(_mm_unpacklo_epi32(left0, right0),
                                            _mm_unpackhi_epi32(left0, right0)));
        _mm_storeu_si128(o + 1, _mm_packs_epi32(_mm_unpacklo_epi32(left1, right1),
                                                _mm_unpackhi_epi32(left1, right1)));
    }
    return i;
}
#endif

// The values of a run's frames (see WalkVoice).
void Interpolate(const MixRun& run, std::int16_t* values) {
    std::int16_t* v = values + run.First;
    std::uint32_t n = run.Count;
#if defined(DSM_MIX_AVX2)
    if (MixHasAvx2())
        InterpolateGroupsAvx2(run.Data, run.Length, run.Pos, run.Step, v, n);
#endif
#if defined(__SSE2__)
    InterpolateGroupsSse2(run.Data, run.Pos, run.Step, v, n);
#endif
    for (std::uint32_t i = 0; i < n; ++i, run.Pos += run.Step) {
        const auto at = static_cast<std::uint32_t>(run.Pos >> 32);
        const std::int32_t s = run.Data[at];
        const auto f = static_cast<std::int32_t>((run.Pos >> 25) & 0x7F);
        v[i] = static_cast<std::int16_t>(s * 128 + (run.Data[at + 1] - s) * f);
    }
}

// The output of frames 0 to n: the sums wrap as 32-bit integers would, down 13 bits and
// clipped.
void SumPairs(const MixPair* pairs, std::size_t count, std::uint32_t n, std::int16_t* out) {
    std::uint32_t i = 0;
#if defined(DSM_MIX_AVX2)
    if (MixHasAvx2())
        i = SumPairsAvx2(pairs, count, n, out);
#endif
#if defined(__SSE2__)
    i = SumPairsSse2(pairs, count, i, n, out);
#endif
    const auto low = [](std::int32_t gains) { return static_cast<std::int16_t>(gains & 0xFFFF); };
    const auto high = [](std::int32_t gains) { return static_cast<std::int16_t>(gains >> 16); };
    for (; i < n; ++i) {
        std::uint32_t left = 0, right = 0;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const std::int32_t a = p->First[i], b = p->Second[i];
            left += static_cast<std::uint32_t>(a * low(p->LeftGains) + b * high(p->LeftGains));
            right += static_cast<std::uint32_t>(a * low(p->RightGains) + b * high(p->RightGains));
        }
        out[i * 2] = static_cast<std::int16_t>(
            std::clamp(static_cast<std::int32_t>(left) >> 13, -32768, 32767));
        out[i * 2 + 1] = static_cast<std::int16_t>(
            std::clamp(static_cast<std::int32_t>(right) >> 13, -32768, 32767));
    }
}

} // namespace

void MixGUS(DSMVoice* Voices, int Count, std::uint32_t Rate, std::int16_t* Out,
            std::uint32_t Frames) {
    // Room for every voice's values for a block, kept from call to call.
    static thread_local std::vector<std::int16_t> values;
    static thread_local std::vector<MixPair> pairs;
    const auto voices = static_cast<std::size_t>(std::max(Count, 0));
    if (values.size() < voices * BlockFrames) {
        values.resize(voices * BlockFrames);
        pairs.resize((voices + 1) / 2);
    }
    const auto pairOf = [](std::int32_t first, std::int32_t second) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(first) & 0xFFFF) |
                                         (static_cast<std::uint32_t>(second) << 16));
    };
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        std::size_t heard = 0;
        for (std::size_t v = 0; v < voices; ++v) {
            DSMVoice& voice = Voices[v];
            const MixGains g = VoiceGains(voice, 2, true);
            std::int16_t* row = values.data() + heard * BlockFrames;
            const std::uint32_t walked = WalkVoice<true>(
                voice, n, Rate, g.Left != 0 || g.Right != 0,
                [row](const MixRun& run) { Interpolate(run, row); },
                [row](std::uint32_t frame, std::int32_t s) {
                    row[frame] = static_cast<std::int16_t>(s);
                });
            if (walked == 0)
                continue;
            std::fill(row + walked, row + n, std::int16_t{0});
            MixPair& pair = pairs[heard / 2];
            if (heard % 2 == 0) {
                pair = MixPair{row, row, pairOf(g.Left, 0), pairOf(g.Right, 0)};
            } else {
                pair.Second = row;
                pair.LeftGains = pairOf(pair.LeftGains, g.Left);
                pair.RightGains = pairOf(pair.RightGains, g.Right);
            }
            ++heard;
        }
        SumPairs(pairs.data(), (heard + 1) / 2, n, Out);
        Out += n * 2;
        Frames -= n;
    }
}
