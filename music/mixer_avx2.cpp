#include "music/mixer_avx2.h"

#if defined(DSM_MIX_AVX2)
#include <immintrin.h>

bool MixHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight frames at a time. One 16-byte load, copied to both halves of the register, holds
// every byte the group reads; a byte shuffle puts each frame's byte and the next one into
// the high halves of an int16 pair, and the arithmetic shift sign-extends them. Frame k sits
// k x step past the group's first frame: its offset in the load is k x step's whole part,
// plus one when adding k x step's fraction to the group's fraction carries.
__attribute__((target("avx2"))) void MixGUSGroupsAvx2(const std::int8_t* data, std::uint32_t length,
                                                      std::uint64_t& pos, std::uint64_t step,
                                                      std::int32_t*& a, std::uint32_t& n,
                                                      std::int32_t left, std::int32_t right) {
    if (step > (std::uint64_t{2} << 32) || length < 16)
        return;
    // The comparisons are signed, so fractions are held with their top bit flipped: adding
    // 2^31 does that and leaves the low 31 bits, and so the interpolation weight, as they are.
    constexpr std::uint32_t flip = 0x80000000u;
    alignas(32) std::uint32_t fracAhead[8];
    alignas(32) std::uint32_t carryAbove[8];
    alignas(32) std::int32_t control[8];
    // The lanes hold frames 0, 1, 4, 5 | 2, 3, 6, 7, so that an in-lane shuffle can spread
    // them to frames 0-3 and 4-7 in order, left and right side by side.
    constexpr int frameOfLane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int k = 0; k < 8; ++k) {
        const std::uint64_t ahead = step * static_cast<std::uint64_t>(frameOfLane[k]);
        fracAhead[k] = static_cast<std::uint32_t>(ahead) + flip;
        // The fraction carries when the group's is above 2^32 - 1 - (k x step's).
        carryAbove[k] = ~static_cast<std::uint32_t>(ahead) ^ flip;
        // Bytes, low first: 0x80 (zero), offset, 0x80, offset + 1, for the offset without the
        // carry. The carry adds one to each byte; 0x81 still reads as zero.
        const auto whole = static_cast<std::uint32_t>(ahead >> 32);
        control[k] = static_cast<std::int32_t>(whole * 0x01000100u + 0x01800080u);
    }
    const __m256i ahead = _mm256_load_si256(reinterpret_cast<const __m256i*>(fracAhead));
    const __m256i above = _mm256_load_si256(reinterpret_cast<const __m256i*>(carryAbove));
    const __m256i noCarry = _mm256_load_si256(reinterpret_cast<const __m256i*>(control));
    const __m256i full = _mm256_set1_epi32(128);
    const __m256i gains = _mm256_set1_epi64x(static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(right) & 0xFFFF) << 32) |
        (static_cast<std::uint32_t>(left) & 0xFFFF)));
    const std::uint64_t groupStep = 8 * step;
    const std::uint32_t lastBase = length - 16;
    std::uint64_t at = pos;
    std::int32_t* out = a;
    std::uint32_t left8 = n;
    for (; left8 >= 8 && (at >> 32) <= lastBase; left8 -= 8, out += 16, at += groupStep) {
        const __m256i bytes = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (at >> 32))));
        const __m256i first =
            _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(at) ^ flip));
        const __m256i frac = _mm256_add_epi32(first, ahead);
        const __m256i carries = _mm256_cmpgt_epi32(first, above); // -1 where it carries
        const __m256i shuffle = _mm256_sub_epi8(noCarry, carries);
        const __m256i samples = _mm256_srai_epi16(_mm256_shuffle_epi8(bytes, shuffle), 8);
        const __m256i f = _mm256_srli_epi32(frac, 25);
        const __m256i weights =
            _mm256_add_epi32(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(full, f));
        const __m256i s = _mm256_madd_epi16(samples, weights);
        auto* a0 = reinterpret_cast<__m256i*>(out);
        auto* a1 = reinterpret_cast<__m256i*>(out + 8);
        const __m256i low =
            _mm256_madd_epi16(_mm256_shuffle_epi32(s, _MM_SHUFFLE(1, 1, 0, 0)), gains);
        const __m256i high =
            _mm256_madd_epi16(_mm256_shuffle_epi32(s, _MM_SHUFFLE(3, 3, 2, 2)), gains);
        _mm256_storeu_si256(a0, _mm256_add_epi32(_mm256_loadu_si256(a0), low));
        _mm256_storeu_si256(a1, _mm256_add_epi32(_mm256_loadu_si256(a1), high));
    }
    pos = at;
    a = out;
    n = left8;
}
#endif
