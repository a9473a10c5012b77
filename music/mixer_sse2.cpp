// The mixer's loops with SSE2, which every x86-64 processor has; plain code does the frames
// left over. The nearest bytes have no faster form here than the plain loop.
#include "music/mixer_kernels.h"

#if defined(DSM_MIX_X86)
#include <emmintrin.h>

#include <cstring>

namespace {

// Sums of two voices (a pair of 16-bit values side by side) for four frames: one
// multiply-add (pmaddwd) against the pair of gains sums both voices for a side.
struct Sums {
    __m128i Left0, Left1, Right0, Right1; // frames 0-3 and 4-7
};

Sums AddPairs(const MixPair* pairs, std::size_t count, std::uint32_t i, bool right) {
    Sums s{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (const MixPair* p = pairs; p != pairs + count; ++p) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->First + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p->Second + i));
        const __m128i low = _mm_unpacklo_epi16(a, b);
        const __m128i high = _mm_unpackhi_epi16(a, b);
        const __m128i gl = _mm_set1_epi32(p->LeftGains);
        s.Left0 = _mm_add_epi32(s.Left0, _mm_madd_epi16(low, gl));
        s.Left1 = _mm_add_epi32(s.Left1, _mm_madd_epi16(high, gl));
        if (right) {
            const __m128i gr = _mm_set1_epi32(p->RightGains);
            s.Right0 = _mm_add_epi32(s.Right0, _mm_madd_epi16(low, gr));
            s.Right1 = _mm_add_epi32(s.Right1, _mm_madd_epi16(high, gr));
        }
    }
    return s;
}

// The Sound Blaster's sum times amp, down 19 bits: clamped to +-limit first (see
// MixSBLimit), so that the product's low 32 bits, which pmuludq gives for lanes 0 and 2, are
// the whole product.
__m128i ScaleSB(__m128i sum, __m128i limit, __m128i amp) {
    const __m128i above = _mm_cmpgt_epi32(sum, limit);
    sum = _mm_or_si128(_mm_and_si128(above, limit), _mm_andnot_si128(above, sum));
    const __m128i negLimit = _mm_sub_epi32(_mm_setzero_si128(), limit);
    const __m128i below = _mm_cmpgt_epi32(negLimit, sum);
    sum = _mm_or_si128(_mm_and_si128(below, negLimit), _mm_andnot_si128(below, sum));
    const __m128i even = _mm_mul_epu32(sum, amp);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(sum, 32), amp);
    const __m128i product = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(3, 1, 2, 0)),
                                               _mm_shuffle_epi32(odd, _MM_SHUFFLE(3, 1, 2, 0)));
    return _mm_srai_epi32(product, 19);
}

void InterpolateSse2Path(const std::int8_t* data, std::uint32_t, std::uint64_t& pos,
                         std::uint64_t step, MixKeep&, std::int16_t* values, std::uint32_t n) {
    MixInterpolateSse2(data, pos, step, values, n);
    MixInterpolatePlain(data, pos, step, values, n);
}

void NearestSse2Path(const std::int8_t* data, std::uint32_t, std::uint64_t& pos, std::uint64_t step,
                     MixKeep&, std::int16_t* values, std::uint32_t n) {
    MixNearestPlain(data, pos, step, values, n);
}

void SumGUSSse2Path(const MixPair* pairs, std::size_t count, std::uint32_t n, std::int16_t* out) {
    MixSumGUSPlain(pairs, count, MixSumGUSSse2(pairs, count, 0, n, out), n, out);
}

void SumSBSse2Path(const MixPair* pairs, std::size_t count, std::uint32_t n, std::int32_t amp,
                   int channels, byte* out) {
    MixSumSBPlain(pairs, count, MixSumSBSse2(pairs, count, 0, n, amp, channels, out), n, amp,
                  channels, out);
}

} // namespace

// Per frame one 16-bit load fetches both neighbouring bytes, and one multiply-add (pmaddwd)
// weighs them: byte x (128 - f) + next x f.
void MixInterpolateSse2(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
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

std::uint32_t MixSumGUSSse2(const MixPair* pairs, std::size_t count, std::uint32_t from,
                            std::uint32_t n, std::int16_t* out) {
    std::uint32_t i = from;
    for (; i + 8 <= n; i += 8) {
        const Sums s = AddPairs(pairs, count, i, true);
        const __m128i left0 = _mm_srai_epi32(s.Left0, 13), left1 = _mm_srai_epi32(s.Left1, 13);
        const __m128i right0 = _mm_srai_epi32(s.Right0, 13);
        const __m128i right1 = _mm_srai_epi32(s.Right1, 13);
        auto* o = reinterpret_cast<__m128i*>(out + i * 2);
        _mm_storeu_si128(o, _mm_packs_epi32(_mm_unpacklo_epi32(left0, right0),
                                            _mm_unpackhi_epi32(left0, right0)));
        _mm_storeu_si128(o + 1, _mm_packs_epi32(_mm_unpacklo_epi32(left1, right1),
                                                _mm_unpackhi_epi32(left1, right1)));
    }
    return i;
}

// Eight frames at a time; the saturating packs to 16 and then 8 bits clip, and flipping the
// top bit adds 128.
std::uint32_t MixSumSBSse2(const MixPair* pairs, std::size_t count, std::uint32_t from,
                           std::uint32_t n, std::int32_t amp, int channels, byte* out) {
    const __m128i limit = _mm_set1_epi32(MixSBLimit(amp));
    const __m128i amps = _mm_set1_epi32(amp);
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const bool stereo = channels == 2;
    std::uint32_t i = from;
    for (; i + 8 <= n; i += 8) {
        const Sums s = AddPairs(pairs, count, i, stereo);
        const __m128i left0 = ScaleSB(s.Left0, limit, amps);
        const __m128i left1 = ScaleSB(s.Left1, limit, amps);
        if (stereo) {
            const __m128i right0 = ScaleSB(s.Right0, limit, amps);
            const __m128i right1 = ScaleSB(s.Right1, limit, amps);
            const __m128i first = _mm_packs_epi32(_mm_unpacklo_epi32(left0, right0),
                                                  _mm_unpackhi_epi32(left0, right0));
            const __m128i second = _mm_packs_epi32(_mm_unpacklo_epi32(left1, right1),
                                                   _mm_unpackhi_epi32(left1, right1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2),
                             _mm_xor_si128(_mm_packs_epi16(first, second), flip));
        } else {
            const __m128i words = _mm_packs_epi32(left0, left1);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                             _mm_xor_si128(_mm_packs_epi16(words, words), flip));
        }
    }
    return i;
}

const MixKernels MixSse2 = {"sse2", InterpolateSse2Path, NearestSse2Path, SumGUSSse2Path,
                            SumSBSse2Path};
#endif
