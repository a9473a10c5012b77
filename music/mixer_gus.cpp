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

// Eight frames at a time, two rows at a time: their values side by side in 16-bit pairs,
// and one multiply-add (pmaddwd) against the pair of gains sums both voices for a side.
std::uint32_t SumRowsSse2(const MixRow* rows, int count, std::uint32_t from, std::uint32_t n,
                          std::int16_t* out) {
    const auto gainPair = [](std::int32_t a, std::int32_t b) {
        return static_cast<int>((static_cast<std::uint32_t>(a) & 0xFFFF) |
                                (static_cast<std::uint32_t>(b) << 16));
    };
    std::uint32_t i = from;
    for (; i + 8 <= n; i += 8) {
        __m128i left0 = _mm_setzero_si128(), left1 = left0, right0 = left0, right1 = left0;
        for (int r = 0; r < count; r += 2) {
            const MixRow& a = rows[r];
            const MixRow& b = r + 1 < count ? rows[r + 1] : MixRow{a.Values, 0, 0};
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.Values + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.Values + i));
            const __m128i low = _mm_unpacklo_epi16(va, vb);
            const __m128i high = _mm_unpackhi_epi16(va, vb);
            const __m128i gl = _mm_set1_epi32(gainPair(a.Left, b.Left));
            const __m128i gr = _mm_set1_epi32(gainPair(a.Right, b.Right));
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
void SumRows(const MixRow* rows, int count, std::uint32_t n, std::int16_t* out) {
    std::uint32_t i = 0;
#if defined(DSM_MIX_AVX2)
    if (MixHasAvx2())
        i = SumRowsAvx2(rows, count, n, out);
#endif
#if defined(__SSE2__)
    i = SumRowsSse2(rows, count, i, n, out);
#endif
    for (; i < n; ++i) {
        std::uint32_t left = 0, right = 0;
        for (int r = 0; r < count; ++r) {
            left += static_cast<std::uint32_t>(rows[r].Values[i] * rows[r].Left);
            right += static_cast<std::uint32_t>(rows[r].Values[i] * rows[r].Right);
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
    static thread_local std::vector<MixRow> rows;
    const auto voices = static_cast<std::size_t>(std::max(Count, 0));
    if (values.size() < voices * BlockFrames) {
        values.resize(voices * BlockFrames);
        rows.resize(voices);
    }
    while (Frames > 0) {
        const std::uint32_t n = std::min(Frames, BlockFrames);
        int heard = 0;
        for (std::size_t v = 0; v < voices; ++v) {
            DSMVoice& voice = Voices[v];
            if (!VoiceCanSound(voice, Rate))
                continue;
            const MixGains g = VoiceGains(voice, 2, true);
            std::int16_t* row = values.data() + static_cast<std::size_t>(heard) * BlockFrames;
            const bool audible = g.Left != 0 || g.Right != 0;
            const std::uint32_t walked = WalkVoice<true>(
                voice, n, Rate, audible, [row](const MixRun& run) { Interpolate(run, row); },
                [row](std::uint32_t frame, std::int32_t s) {
                    row[frame] = static_cast<std::int16_t>(s);
                });
            if (walked == 0)
                continue;
            std::fill(row + walked, row + n, std::int16_t{0});
            rows[static_cast<std::size_t>(heard++)] = MixRow{row, g.Left, g.Right};
        }
        SumRows(rows.data(), heard, n, Out);
        Out += n * 2;
        Frames -= n;
    }
}
