#include "music/mixer_avx2.h"

#if defined(DSM_MIX_AVX2)
#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) inline __m256i Load(const void* p) {
    return _mm256_load_si256(static_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void AddTo(std::int32_t* p, __m256i v) {
    auto* q = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(q, _mm256_add_epi32(_mm256_loadu_si256(q), v));
}

bool HasAvx2() {
    return __builtin_cpu_supports("avx2");
}

} // namespace

bool MixHasAvx2() {
    static const bool has = HasAvx2();
    return has;
}

// One 16-byte load, copied to both halves of the register, holds every byte a group reads.
// Frame k sits k x step past the group's first frame: its offset in the load is k x step's
// whole part, plus one when adding k x step's fraction to the group's fraction carries. A
// byte shuffle puts each frame's byte and the next one into the high halves of an int16
// pair, a shift sign-extends them, and one multiply-add (pmaddwd) weighs them:
// byte x (128 - f) + next x f = byte x 128 + (next - byte) x f, which fits 16 bits, so a
// multiply-add against (gain, 0) pairs scales it.
//
// Fractions are held with their top bit flipped, so that signed comparisons order them as
// unsigned: adding 2^31 does that and leaves the low 31 bits, and so the weight, as they
// are. A frame's fraction carries when the group's is above 2^32 - 1 - (k x step's).
__attribute__((target("avx2"))) void MixGUSGroupsAvx2(const std::int8_t* data, std::uint32_t length,
                                                      std::uint64_t& pos, std::uint64_t step,
                                                      std::int32_t*& left, std::int32_t*& right,
                                                      std::uint32_t& n, std::int32_t leftGain,
                                                      std::int32_t rightGain) {
    if (step > (std::uint64_t{2} << 32) || length < 16)
        return;
    constexpr std::uint32_t flip = 0x80000000u;
    alignas(32) std::uint32_t fracAhead[8];
    alignas(32) std::uint32_t carryAbove[8];
    alignas(32) std::uint32_t control[8];
    for (int k = 0; k < 8; ++k) {
        const std::uint64_t ahead = step * static_cast<std::uint64_t>(k);
        fracAhead[k] = static_cast<std::uint32_t>(ahead) + flip;
        carryAbove[k] = ~static_cast<std::uint32_t>(ahead) ^ flip;
        // Bytes: 0x80 (zero), offset, 0x80, offset + 1; the carry adds one to each, and 0x81
        // still reads as zero.
        const auto whole = static_cast<std::uint32_t>(ahead >> 32);
        control[k] = whole * 0x01000100u + 0x01800080u;
    }
    const __m256i ahead = Load(fracAhead);
    const __m256i above = Load(carryAbove);
    const __m256i noCarry = Load(control);
    const __m256i full = _mm256_set1_epi32(128);
    const __m256i leftPair = _mm256_set1_epi32(leftGain & 0xFFFF);
    const __m256i rightPair = _mm256_set1_epi32(rightGain & 0xFFFF);
    const std::uint64_t groupStep = 8 * step;
    const std::uint32_t lastBase = length - 16;
    std::uint64_t at = pos;
    std::int32_t* l = left;
    std::int32_t* r = right;
    std::uint32_t todo = n;
    for (; todo >= 8 && (at >> 32) <= lastBase; todo -= 8, l += 8, r += 8, at += groupStep) {
        const __m256i bytes = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (at >> 32))));
        const __m256i first =
            _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(at) ^ flip));
        const __m256i carries = _mm256_cmpgt_epi32(first, above); // -1 where it carries
        const __m256i samples =
            _mm256_srai_epi16(_mm256_shuffle_epi8(bytes, _mm256_sub_epi8(noCarry, carries)), 8);
        const __m256i f = _mm256_srli_epi32(_mm256_add_epi32(first, ahead), 25);
        const __m256i weights =
            _mm256_add_epi32(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(full, f));
        const __m256i s = _mm256_madd_epi16(samples, weights);
        AddTo(l, _mm256_madd_epi16(s, leftPair));
        AddTo(r, _mm256_madd_epi16(s, rightPair));
    }
    pos = at;
    left = l;
    right = r;
    n = todo;
}
#endif
