// The mixer's loops with AVX2, for processors that have it; the SSE2 loops and then plain code
// do what the wider groups leave over.
#include "music/mixer_kernels.h"

#if defined(DSM_MIX_X86)
#include <immintrin.h>

#include <algorithm>
#include <new>

bool MixHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

namespace {

// The constants of a step for the grouped loops below, and one group made with them.
template <bool Interpolate> struct GroupMaker {
    __m256i AheadLow, AheadHigh, AboveLow, AboveHigh, NoCarry;
    // 255 in every 16-bit lane: f x 255 + 128 is (128 - f, f) as a pair of bytes. Held as a
    // value rather than a constant, which the compiler would make into three instructions
    // instead of the one multiply.
    __m256i TimesWeights;
    std::uint64_t HalfStep;

    // The values of the sixteen frames from at, whose halves' flipped fractions are first.
    __attribute__((target("avx2"), always_inline)) __m256i
    Make(const std::int8_t* data, std::uint64_t at, __m256i first) const {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (at >> 32)))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + ((at + HalfStep) >> 32))), 1);
        // -1 in the lanes whose fraction carries
        const __m256i carries = _mm256_packs_epi32(_mm256_cmpgt_epi32(first, AboveLow),
                                                   _mm256_cmpgt_epi32(first, AboveHigh));
        const __m256i samples = _mm256_shuffle_epi8(bytes, _mm256_sub_epi8(NoCarry, carries));
        if constexpr (Interpolate) {
            const __m256i f =
                _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(first, AheadLow), 25),
                                   _mm256_srli_epi32(_mm256_add_epi32(first, AheadHigh), 25));
            const __m256i weights =
                _mm256_add_epi16(_mm256_mullo_epi16(f, TimesWeights), _mm256_set1_epi16(128));
            return _mm256_maddubs_epi16(weights, samples);
        } else {
            return _mm256_srai_epi16(samples, 8);
        }
    }
};

// The groups, of up to needed, whose halves' 16-byte loads lie within the length, the second
// half of the first starting at top (32.32) and each group step further on: all of them when
// the last does, as in most runs, without a division.
inline std::uint32_t GroupsWithin(std::uint64_t top, std::uint64_t step, std::uint32_t length,
                                  std::uint32_t needed) {
    if (length < 16)
        return 0;
    const std::uint64_t limit = std::uint64_t{length - 15} << 32; // a half may start before it
    if (top >= limit)
        return 0;
    std::uint64_t last = 0;
    if (!__builtin_mul_overflow(std::uint64_t{needed - 1}, step, &last) && last < limit - top)
        return needed;
    return static_cast<std::uint32_t>((limit - top - 1) / step + 1);
}

// Where the groups go: Todo frames at Out, each group GroupStep (32.32) further on in the data
// and FracStep further in the fractions.
struct GroupRun {
    std::int16_t* Out;
    std::uint32_t Todo;
    std::uint64_t GroupStep;
    __m256i FracStep;

    // Up to groups groups from at in data, the last one partial when fewer than sixteen frames
    // are left; at, first, Out and Todo move past them.
    template <bool Interpolate>
    __attribute__((target("avx2"), always_inline)) void
    Make(const GroupMaker<Interpolate>& maker, const std::int8_t* data, std::uint64_t& at,
         __m256i& first, std::uint64_t step, std::uint32_t groups) {
        const std::uint32_t whole = std::min(groups, Todo / 16);
        std::int16_t* const end = Out + std::size_t{whole} * 16;
        for (; Out != end; Out += 16, at += GroupStep) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), maker.Make(data, at, first));
            first = _mm256_add_epi32(first, FracStep);
        }
        Todo -= whole * 16;
        if (groups > whole && Todo > 0) {
            // Whole, into the slack past the frames asked for.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), maker.Make(data, at, first));
            at += step * Todo;
            Out += Todo;
            Todo = 0;
        }
    }
};

// The constants of a step for Groups: the maker's, and the step of a group in the fractions.
template <bool Interpolate> struct StepGroups {
    GroupMaker<Interpolate> Maker;
    __m256i FracStep;
};

template <bool Interpolate>
__attribute__((target("avx2"))) void MakeStepGroups(StepGroups<Interpolate>& s,
                                                    std::uint64_t step) {
    constexpr std::uint32_t flip = 0x80000000u;
    // k x step for k = 0-7: its fraction, and its whole part (below 15), k x the step's whole
    // part plus the top half of k x its fraction as 64 bits. Frames 0-3 (and 8-11) go in the
    // first register of fractions, 4-7 (and 12-15) in the second: packing the two to 16 bits
    // puts them in order.
    const auto stepFrac = static_cast<int>(static_cast<std::uint32_t>(step));
    const auto stepWhole = static_cast<int>(step >> 32);
    const __m256i ks = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i fracs8 = _mm256_mullo_epi32(_mm256_set1_epi32(stepFrac), ks);
    const __m256i stepFrac64 = _mm256_set1_epi64x(static_cast<std::uint32_t>(step));
    // The carries of k = 0-3 in the even lanes, of 4-7 in the odd ones, then in order.
    const __m256i carries = _mm256_permutevar8x32_epi32(
        _mm256_or_si256(
            _mm256_srli_epi64(_mm256_mul_epu32(stepFrac64, _mm256_setr_epi64x(0, 1, 2, 3)), 32),
            _mm256_and_si256(_mm256_mul_epu32(stepFrac64, _mm256_setr_epi64x(4, 5, 6, 7)),
                             _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000u)))),
        _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    const __m256i whole8 =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(stepWhole), ks), carries);
    const __m128i low4 = _mm256_castsi256_si128(fracs8);
    const __m128i high4 = _mm256_extracti128_si256(fracs8, 1);
    const __m256i flips = _mm256_set1_epi32(static_cast<int>(flip));
    GroupMaker<Interpolate>& maker = s.Maker;
    maker.AheadLow = _mm256_add_epi32(_mm256_broadcastsi128_si256(low4), flips);
    maker.AheadHigh = _mm256_add_epi32(_mm256_broadcastsi128_si256(high4), flips);
    // ~fraction ^ flip
    maker.AboveLow = _mm256_xor_si256(maker.AheadLow, _mm256_set1_epi32(-1));
    maker.AboveHigh = _mm256_xor_si256(maker.AheadHigh, _mm256_set1_epi32(-1));
    // The shuffle's bytes for each 16-bit lane without the carry; the carry adds one to both.
    // Interpolating: offset, offset + 1. Nearest: none (0x80 picks zero; 0x81 still does),
    // offset.
    const __m128i whole =
        _mm_packs_epi32(_mm256_castsi256_si128(whole8), _mm256_extracti128_si256(whole8, 1));
    maker.NoCarry = Interpolate
                        ? _mm256_add_epi16(_mm256_mullo_epi16(_mm256_broadcastsi128_si256(whole),
                                                              _mm256_set1_epi16(0x0101)),
                                           _mm256_set1_epi16(0x0100))
                        : _mm256_add_epi16(_mm256_slli_epi16(_mm256_broadcastsi128_si256(whole), 8),
                                           _mm256_set1_epi16(0x0080));
    maker.TimesWeights = _mm256_set1_epi16(255);
    maker.HalfStep = 8 * step;
    s.FracStep = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(16 * step)));
}

// The constants of a voice's step, as made for its last run, or made now: the voices of a mix
// keep their steps from call to call, and the runs of a call are a few hundred frames, so
// making them for every run would cost a good part of the run.
template <bool Interpolate>
__attribute__((target("avx2"))) const StepGroups<Interpolate>& StepGroupsOf(MixKeep& keep,
                                                                            std::uint64_t step) {
    static_assert(sizeof(StepGroups<Interpolate>) <= sizeof keep.Constants);
    static_assert(alignof(StepGroups<Interpolate>) <= alignof(MixKeep));
    // Twice the step (at most two bytes, so this cannot wrap), plus 1 for nearest values or 2
    // for interpolated ones: never 0.
    const std::uint64_t made = step * 2 + (Interpolate ? 2 : 1);
    if (keep.Made != made) {
        MakeStepGroups(*new (keep.Constants) StepGroups<Interpolate>, step);
        keep.Made = made;
    }
    return *std::launder(reinterpret_cast<const StepGroups<Interpolate>*>(keep.Constants));
}

// Sixteen frames' values at a time, in two halves of eight: frames 0-7 in the register's low
// half, 8-15 in its high half, each half with its own 16-byte load from its first frame's byte.
// Frame k of a half sits k x step past the half's first frame: its offset in the load is
// k x step's whole part, plus one when adding k x step's fraction to the half's fraction
// carries (k x step is below 15 bytes, so the offset and the byte after it stay in the load).
// A byte shuffle puts each frame's byte where its value is made:
// - interpolating, each frame's byte and the next one side by side, and one unsigned-by-signed
//   multiply-add (pmaddubsw) weighs them: byte x (128 - f) + next x f = byte x 128 +
//   (next - byte) x f;
// - nearest, the byte in the high half of the frame's 16-bit lane, the low half zero, and a
//   shift sign-extends it.
//
// Fractions are held with their top bit flipped, so that signed comparisons order them as
// unsigned: adding 2^31 does that and leaves the low 31 bits, and so f, as they are. The
// fraction carries when the half's is above 2^32 - 1 - (k x step's).
//
// Works when the step is at most two bytes (else leaves every frame). The groups whose halves'
// 16 bytes lie within the length read the data; the few before the end of the data, whose loads
// would reach past it, read a copy of its last 32 bytes followed by zeros (only frames past the
// run's end take those). A last group of fewer than sixteen frames is made and stored whole,
// its values past those frames in the slack (see MixValuesSlack) or on frames made after it, so
// that the short mixes a device asks for (a few hundred frames) leave nothing over. pos, values
// and n move past the frames done.
template <bool Interpolate>
__attribute__((target("avx2"))) void Groups(const std::int8_t* data, std::uint32_t length,
                                            std::uint64_t& pos, std::uint64_t step, MixKeep& keep,
                                            std::int16_t*& values, std::uint32_t& n) {
    if (step > (std::uint64_t{2} << 32) || n == 0)
        return;
    constexpr std::uint32_t flip = 0x80000000u;
    const StepGroups<Interpolate>& constants = StepGroupsOf<Interpolate>(keep, step);
    // Copied member by member, so that the loops keep them in registers: the values they store
    // might otherwise, for all the compiler knows, change the constants.
    const GroupMaker<Interpolate>& kept = constants.Maker;
    const GroupMaker<Interpolate> maker{kept.AheadLow,  kept.AheadHigh, kept.AboveLow,
                                        kept.AboveHigh, kept.NoCarry,   kept.TimesWeights,
                                        kept.HalfStep};
    const std::uint64_t halfStep = maker.HalfStep;
    std::uint64_t at = pos;
    // The halves' fractions, flipped, moving on by sixteen steps' fraction a group; only
    // their low 32 bits matter, so they wrap freely.
    const std::uint64_t fracs =
        (((at + halfStep) ^ flip) << 32) | (static_cast<std::uint32_t>(at) ^ flip);
    __m256i first = _mm256_permutevar8x32_epi32(
        _mm256_castsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(fracs))),
        _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    GroupRun run{values, n, 2 * halfStep, constants.FracStep};
    const std::uint32_t groups = (n + 15) / 16;
    run.Make(maker, data, at, first, step,
             GroupsWithin(at + halfStep, run.GroupStep, length, groups));
    if (run.Todo > 0) {
        constexpr std::uint32_t copied = 32;
        alignas(16) std::int8_t tail[2 * copied] = {};
        const std::uint32_t base = length - std::min(length, copied);
        std::copy(data + base, data + length, tail);
        std::uint64_t inTail = at - (std::uint64_t{base} << 32);
        run.Make(maker, tail, inTail, first, step, groups);
        at = inTail + (std::uint64_t{base} << 32);
    }
    pos = at;
    values = run.Out;
    n = run.Todo;
}

// The sums of sixteen frames: frames 0-3 and 8-11 in the first of each side's pair, 4-7 and
// 12-15 in the second.
struct Sums {
    __m256i Left0, Left1, Right0, Right1;
};

// Two voices' values side by side in 16-bit pairs, and one multiply-add (pmaddwd) against the
// pair of gains sums both voices for a side.
template <bool Right>
__attribute__((target("avx2"), always_inline)) inline void
AddPair(Sums& s, const std::int16_t* a, const std::int16_t* b, __m256i gl, __m256i gr) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i low = _mm256_unpacklo_epi16(va, vb);
    const __m256i high = _mm256_unpackhi_epi16(va, vb);
    s.Left0 = _mm256_add_epi32(s.Left0, _mm256_madd_epi16(low, gl));
    s.Left1 = _mm256_add_epi32(s.Left1, _mm256_madd_epi16(high, gl));
    if constexpr (Right) {
        s.Right0 = _mm256_add_epi32(s.Right0, _mm256_madd_epi16(low, gr));
        s.Right1 = _mm256_add_epi32(s.Right1, _mm256_madd_epi16(high, gr));
    }
}

// Thirty-two frames at a time from frame 0, a pair of voices at a time; the sums stay in
// registers until every pair is in, then finish(sums of frames i to i + 15, of i + 16 to
// i + 31, i) stores them. Returns the frames done.
template <bool Right, typename Finish>
__attribute__((target("avx2"), always_inline)) inline std::uint32_t
SumPairs(const MixPair* pairs, std::size_t count, std::uint32_t n, const Finish& finish) {
    std::uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i zero = _mm256_setzero_si256();
        Sums first{zero, zero, zero, zero}, second = first;
        for (const MixPair* p = pairs; p != pairs + count; ++p) {
            const __m256i gl = _mm256_set1_epi32(p->LeftGains);
            const __m256i gr = _mm256_set1_epi32(p->RightGains);
            AddPair<Right>(first, p->First + i, p->Second + i, gl, gr);
            AddPair<Right>(second, p->First + i + 16, p->Second + i + 16, gl, gr);
        }
        finish(first, second, i);
    }
    return i;
}

// Left and right side by side for frames 0-3 | 8-11 and 4-7 | 12-15, packed to 16 bits with
// saturation.
__attribute__((target("avx2"), always_inline)) inline void
Interleave(__m256i left0, __m256i left1, __m256i right0, __m256i right1, __m256i& first,
           __m256i& second) {
    first = _mm256_packs_epi32(_mm256_unpacklo_epi32(left0, right0),
                               _mm256_unpackhi_epi32(left0, right0));
    second = _mm256_packs_epi32(_mm256_unpacklo_epi32(left1, right1),
                                _mm256_unpackhi_epi32(left1, right1));
}

// Down 13 bits, and the saturating pack clips.
__attribute__((target("avx2"), always_inline)) inline void StoreGUS(const Sums& s,
                                                                    std::int16_t* out) {
    __m256i first, second;
    Interleave(_mm256_srai_epi32(s.Left0, 13), _mm256_srai_epi32(s.Left1, 13),
               _mm256_srai_epi32(s.Right0, 13), _mm256_srai_epi32(s.Right1, 13), first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                        _mm256_permute2x128_si256(first, second, 0x31));
}

// The Sound Blaster's scale of a sum: clamped to +-limit (see MixSBLimit), times amp, down 19
// bits.
__attribute__((target("avx2"), always_inline)) inline __m256i ScaleSB(__m256i sum, __m256i limit,
                                                                      __m256i amp) {
    const __m256i clamped = _mm256_min_epi32(
        _mm256_max_epi32(sum, _mm256_sub_epi32(_mm256_setzero_si256(), limit)), limit);
    return _mm256_srai_epi32(_mm256_mullo_epi32(clamped, amp), 19);
}

__attribute__((target("avx2"))) void InterpolatePath(const std::int8_t* data, std::uint32_t length,
                                                     std::uint64_t& pos, std::uint64_t step,
                                                     MixKeep& keep, std::int16_t* values,
                                                     std::uint32_t n) {
    Groups<true>(data, length, pos, step, keep, values, n);
    if (n == 0)
        return;
    MixInterpolateSse2(data, pos, step, values, n);
    MixInterpolatePlain(data, pos, step, values, n);
}

__attribute__((target("avx2"))) void NearestPath(const std::int8_t* data, std::uint32_t length,
                                                 std::uint64_t& pos, std::uint64_t step,
                                                 MixKeep& keep, std::int16_t* values,
                                                 std::uint32_t n) {
    Groups<false>(data, length, pos, step, keep, values, n);
    if (n > 0)
        MixNearestPlain(data, pos, step, values, n);
}

// The Gravis Ultrasound's frames from sums.
struct StoreGUSFrames {
    std::int16_t* Out;

    __attribute__((target("avx2"), always_inline)) void
    operator()(const Sums& first, const Sums& second, std::uint32_t i) const {
        StoreGUS(first, Out + i * 2);
        StoreGUS(second, Out + i * 2 + 32);
    }
};

// The Sound Blaster's frames from sums: the saturating packs to 16 and then 8 bits clip, and
// flipping the top bit adds 128.
struct StoreSBFrames {
    byte* Out;
    __m256i Limit, Amp, Flip;

    __attribute__((target("avx2"), always_inline)) __m256i Scale(__m256i sum) const {
        return ScaleSB(sum, Limit, Amp);
    }
    // Stereo, sixteen frames: 0-3 | 8-11 and 4-7 | 12-15 pack to bytes 0-7 | 8-15, in order.
    __attribute__((target("avx2"), always_inline)) void Stereo(const Sums& s, byte* to) const {
        __m256i first, second;
        Interleave(Scale(s.Left0), Scale(s.Left1), Scale(s.Right0), Scale(s.Right1), first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                            _mm256_xor_si256(_mm256_packs_epi16(first, second), Flip));
    }
    // Mono, thirty-two frames: 0-7 | 8-15 and 16-23 | 24-31 as 16 bits pack to bytes 0-7,
    // 16-23 | 8-15, 24-31; the permute puts the quarters in order.
    __attribute__((target("avx2"), always_inline)) void Mono(const Sums& first, const Sums& second,
                                                             byte* to) const {
        const __m256i low = _mm256_packs_epi32(Scale(first.Left0), Scale(first.Left1));
        const __m256i high = _mm256_packs_epi32(Scale(second.Left0), Scale(second.Left1));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_xor_si256(bytes, Flip));
    }
};

struct StoreSBStereo {
    StoreSBFrames Frames;

    __attribute__((target("avx2"), always_inline)) void
    operator()(const Sums& first, const Sums& second, std::uint32_t i) const {
        Frames.Stereo(first, Frames.Out + i * 2);
        Frames.Stereo(second, Frames.Out + i * 2 + 32);
    }
};

struct StoreSBMono {
    StoreSBFrames Frames;

    __attribute__((target("avx2"), always_inline)) void
    operator()(const Sums& first, const Sums& second, std::uint32_t i) const {
        Frames.Mono(first, second, Frames.Out + i);
    }
};

__attribute__((target("avx2"))) void SumGUSPath(const MixPair* pairs, std::size_t count,
                                                std::uint32_t n, std::int16_t* out) {
    const std::uint32_t done = SumPairs<true>(pairs, count, n, StoreGUSFrames{out});
    MixSumGUSPlain(pairs, count, MixSumGUSSse2(pairs, count, done, n, out), n, out);
}

__attribute__((target("avx2"))) void SumSBPath(const MixPair* pairs, std::size_t count,
                                               std::uint32_t n, std::int32_t amp, int channels,
                                               byte* out) {
    const StoreSBFrames frames{out, _mm256_set1_epi32(MixSBLimit(amp)), _mm256_set1_epi32(amp),
                               _mm256_set1_epi8(static_cast<char>(0x80))};
    const std::uint32_t done = channels == 2
                                   ? SumPairs<true>(pairs, count, n, StoreSBStereo{frames})
                                   : SumPairs<false>(pairs, count, n, StoreSBMono{frames});
    MixSumSBPlain(pairs, count, MixSumSBSse2(pairs, count, done, n, amp, channels, out), n, amp,
                  channels, out);
}

} // namespace

const MixKernels MixAvx2 = {"avx2", InterpolatePath, NearestPath, SumGUSPath, SumSBPath};
#endif
