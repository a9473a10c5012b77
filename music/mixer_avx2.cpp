// The Gravis Ultrasound mix's passes for processors with AVX2, chosen at run time.
#include "music/mixer_gus.h"

#if defined(DSM_MIX_AVX2)
#include <immintrin.h>

bool MixHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Sixteen frames at a time, in two halves of eight: frames 0-7 in the register's low half,
// 8-15 in its high half, each half with its own 16-byte load from its first frame's byte.
// Frame k of a half sits k x step past the half's first frame: its offset in the load is
// k x step's whole part, plus one when adding k x step's fraction to the half's fraction
// carries (k x step is below 15 bytes, so the offset and the byte after it stay in the
// load). A byte shuffle puts each frame's byte and the next one side by side, and one
// unsigned-by-signed multiply-add (pmaddubsw) weighs them:
// byte x (128 - f) + next x f = byte x 128 + (next - byte) x f.
//
// Fractions are held with their top bit flipped, so that signed comparisons order them as
// unsigned: adding 2^31 does that and leaves the low 31 bits, and so f, as they are. The
// fraction carries when the half's is above 2^32 - 1 - (k x step's).
__attribute__((target("avx2"))) void
InterpolateGroupsAvx2(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos,
                      std::uint64_t step, std::int16_t*& values, std::uint32_t& n) {
    if (step > (std::uint64_t{2} << 32) || length < 16)
        return;
    constexpr std::uint32_t flip = 0x80000000u;
    // k x step for k = 0-7: its fraction, and its whole part (below 15). Frames 0-3 (and
    // 8-11) go in the first register of fractions, 4-7 (and 12-15) in the second: packing
    // the two to 16 bits puts them in order.
    const auto fracAt = [step](int k) {
        return static_cast<int>(static_cast<std::uint32_t>(step * static_cast<std::uint64_t>(k)));
    };
    const auto wholeAt = [step](int k) {
        return static_cast<int>((step * static_cast<std::uint64_t>(k)) >> 32);
    };
    const __m128i low4 = _mm_setr_epi32(fracAt(0), fracAt(1), fracAt(2), fracAt(3));
    const __m128i high4 = _mm_setr_epi32(fracAt(4), fracAt(5), fracAt(6), fracAt(7));
    const __m256i flips = _mm256_set1_epi32(static_cast<int>(flip));
    const __m256i aheadLow = _mm256_add_epi32(_mm256_broadcastsi128_si256(low4), flips);
    const __m256i aheadHigh = _mm256_add_epi32(_mm256_broadcastsi128_si256(high4), flips);
    // ~fraction ^ flip
    const __m256i aboveLow = _mm256_xor_si256(aheadLow, _mm256_set1_epi32(-1));
    const __m256i aboveHigh = _mm256_xor_si256(aheadHigh, _mm256_set1_epi32(-1));
    // Bytes: offset, offset + 1, for the offset without the carry; the carry adds one to
    // both.
    const __m128i whole =
        _mm_packs_epi32(_mm_setr_epi32(wholeAt(0), wholeAt(1), wholeAt(2), wholeAt(3)),
                        _mm_setr_epi32(wholeAt(4), wholeAt(5), wholeAt(6), wholeAt(7)));
    const __m256i noCarry = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_broadcastsi128_si256(whole), _mm256_set1_epi16(0x0101)),
        _mm256_set1_epi16(0x0100));
    const __m256i full = _mm256_set1_epi16(128);
    const std::uint64_t halfStep = 8 * step;
    const std::uint32_t lastBase = length - 16;
    std::uint64_t at = pos;
    std::int16_t* out = values;
    std::uint32_t todo = n;
    // The halves' fractions, flipped, moving on by sixteen steps' fraction a group; only
    // their low 32 bits matter, so they wrap freely.
    const std::uint64_t fracs =
        (((at + halfStep) ^ flip) << 32) | (static_cast<std::uint32_t>(at) ^ flip);
    __m256i first = _mm256_permutevar8x32_epi32(
        _mm256_castsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(fracs))),
        _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    const __m256i fracStep =
        _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(2 * halfStep)));
    for (; todo >= 16; todo -= 16, out += 16, at += 2 * halfStep) {
        const std::uint64_t second = at + halfStep;
        if ((second >> 32) > lastBase)
            break;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (at >> 32)))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (second >> 32))), 1);
        // -1 in the lanes whose fraction carries
        const __m256i carries = _mm256_packs_epi32(_mm256_cmpgt_epi32(first, aboveLow),
                                                   _mm256_cmpgt_epi32(first, aboveHigh));
        const __m256i samples = _mm256_shuffle_epi8(bytes, _mm256_sub_epi8(noCarry, carries));
        const __m256i f =
            _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(first, aheadLow), 25),
                               _mm256_srli_epi32(_mm256_add_epi32(first, aheadHigh), 25));
        // (128 - f, f) as a pair of bytes
        const __m256i weights =
            _mm256_add_epi16(_mm256_mullo_epi16(f, _mm256_set1_epi16(255)), full);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_maddubs_epi16(weights, samples));
        first = _mm256_add_epi32(first, fracStep);
    }
    pos = at;
    values = out;
    n = todo;
}

namespace {

// The sums of sixteen frames: frames 0-3 and 8-11 in the first of each side's pair, 4-7 and
// 12-15 in the second.
struct Sums {
    __m256i Left0, Left1, Right0, Right1;
};

__attribute__((target("avx2"), always_inline)) inline void
AddPair(Sums& s, const std::int16_t* a, const std::int16_t* b, __m256i gl, __m256i gr) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i low = _mm256_unpacklo_epi16(va, vb);
    const __m256i high = _mm256_unpackhi_epi16(va, vb);
    s.Left0 = _mm256_add_epi32(s.Left0, _mm256_madd_epi16(low, gl));
    s.Left1 = _mm256_add_epi32(s.Left1, _mm256_madd_epi16(high, gl));
    s.Right0 = _mm256_add_epi32(s.Right0, _mm256_madd_epi16(low, gr));
    s.Right1 = _mm256_add_epi32(s.Right1, _mm256_madd_epi16(high, gr));
}

// Down 13 bits, left and right side by side, and the saturating pack clips.
__attribute__((target("avx2"), always_inline)) inline void Store(const Sums& s, std::int16_t* out) {
    const __m256i left0 = _mm256_srai_epi32(s.Left0, 13), left1 = _mm256_srai_epi32(s.Left1, 13);
    const __m256i right0 = _mm256_srai_epi32(s.Right0, 13);
    const __m256i right1 = _mm256_srai_epi32(s.Right1, 13);
    // frames 0-3 | 8-11 and 4-7 | 12-15
    const __m256i first = _mm256_packs_epi32(_mm256_unpacklo_epi32(left0, right0),
                                             _mm256_unpackhi_epi32(left0, right0));
    const __m256i second = _mm256_packs_epi32(_mm256_unpacklo_epi32(left1, right1),
                                              _mm256_unpackhi_epi32(left1, right1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                        _mm256_permute2x128_si256(first, second, 0x31));
}

} // namespace

// Thirty-two frames at a time, a pair of voices at a time: their values side by side in
// 16-bit pairs, and one multiply-add (pmaddwd) against the pair of gains sums both voices
// for a side. The sums stay in registers until every pair is in.
__attribute__((target("avx2"))) std::uint32_t SumPairsAvx2(const MixPair* pairs, std::size_t count,
                                                           std::uint32_t n, std::int16_t* out) {
    std::uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i zero = _mm256_setzero_si256();
        Sums first{zero, zero, zero, zero}, second = first;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const __m256i gl = _mm256_set1_epi32(p->LeftGains);
            const __m256i gr = _mm256_set1_epi32(p->RightGains);
            AddPair(first, p->First + i, p->Second + i, gl, gr);
            AddPair(second, p->First + i + 16, p->Second + i + 16, gl, gr);
        }
        Store(first, out + i * 2);
        Store(second, out + i * 2 + 32);
    }
    return i;
}
#endif
