// The mixer's inner loops, one set per processor path: AVX2, SSE2 and plain code. Every set
// gives exactly the same output. One set is chosen when the program starts and used for the
// whole run: the fastest the processor runs, or the one the environment variable DSM_MIX
// names (avx2, sse2 or plain), for tests and benchmarks. A name the processor cannot run, or
// an unknown one, ends the program at its start with a message and status 2.
//
// Both mixers work in two passes over a block of frames. First each heard voice's values,
// one 16-bit value a frame: the Gravis Ultrasound's byte x 128 + (next - byte) x the top 7 bits
// of the position's fraction, the Sound Blaster's the nearest byte. Then, frame by frame, the
// sums of those values times each voice's gains, kept as 32-bit sums, converted to the card's
// output.
#pragma once

#include "pc/types.h"

#include <cstddef>
#include <cstdint>

// Two heard voices' values for the block, and their gains (0-4096, negative for surround's
// inverted side) for each side as a pair of 16-bit halves, the first voice's in the low half.
// A voice without a partner pairs with itself at no gain.
struct MixPair {
    const std::int16_t* First;
    const std::int16_t* Second;
    std::int32_t LeftGains, RightGains;
};

// The values a grouped loop may write past the frames asked for: its widest group.
inline constexpr std::uint32_t MixValuesSlack = 16;

// What a set of loops keeps of one voice from call to call: the constants its grouped loops
// make for the voice's step, made again only when that changes. Made says what they were made
// for, in the loops' own terms; 0: nothing yet.
struct alignas(32) MixKeep {
    std::uint64_t Made;
    alignas(32) unsigned char Constants[256];
};

struct MixKernels {
    const char* Name;
    // The values of n frames from pos, step apart (32.32 fixed point), whose bytes (and, when
    // interpolating, the bytes after them) lie within data's first length bytes; pos moves
    // past them. Grouped loads may read ahead within the length; values has room for
    // MixValuesSlack more past n, which a last partial group may overwrite. keep is the
    // voice's, for these loops to use as they like.
    void (*Interpolate)(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos,
                        std::uint64_t step, MixKeep& keep, std::int16_t* values, std::uint32_t n);
    void (*Nearest)(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos,
                    std::uint64_t step, MixKeep& keep, std::int16_t* values, std::uint32_t n);
    // The Gravis Ultrasound's n frames from count pairs: each side's sum, wrapping as 32-bit
    // integers would, down 13 bits and clipped to 16 bits; left and right interleaved.
    void (*SumGUS)(const MixPair* pairs, std::size_t count, std::uint32_t n, std::int16_t* out);
    // The Sound Blaster's n frames: each side's sum times amp (16-65535), down 19 bits (rounding
    // down), clipped to -128..127, plus 128. Channels 1 takes the left gains only; 2 gives left
    // and right interleaved.
    void (*SumSB)(const MixPair* pairs, std::size_t count, std::uint32_t n, std::int32_t amp,
                  int channels, byte* out);
};

// The set in use for this run.
const MixKernels& MixKernelsInUse();

// The sets this processor runs, fastest first; the last is plain code.
struct MixPathList {
    const MixKernels* const* Paths;
    std::size_t Count;
};
MixPathList MixPathsHere();

// The pieces the sets are made of. Plain code does frames from..n; the grouped loops do what
// they can from the start and leave the rest (pos, values and n, or the frame returned, move
// past what they did).
void MixInterpolatePlain(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                         std::int16_t* values, std::uint32_t n);
void MixNearestPlain(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                     std::int16_t* values, std::uint32_t n);
void MixSumGUSPlain(const MixPair* pairs, std::size_t count, std::uint32_t from, std::uint32_t n,
                    std::int16_t* out);
void MixSumSBPlain(const MixPair* pairs, std::size_t count, std::uint32_t from, std::uint32_t n,
                   std::int32_t amp, int channels, byte* out);
extern const MixKernels MixPlain;

#if defined(__x86_64__) && defined(__GNUC__)
#define DSM_MIX_X86 1

// Interpolated values four frames at a time.
void MixInterpolateSse2(const std::int8_t* data, std::uint64_t& pos, std::uint64_t step,
                        std::int16_t*& values, std::uint32_t& n);
// Sums of eight frames at a time from frame from; return the frame after the last done.
std::uint32_t MixSumGUSSse2(const MixPair* pairs, std::size_t count, std::uint32_t from,
                            std::uint32_t n, std::int16_t* out);
std::uint32_t MixSumSBSse2(const MixPair* pairs, std::size_t count, std::uint32_t from,
                           std::uint32_t n, std::int32_t amp, int channels, byte* out);
extern const MixKernels MixSse2;

// True when the processor runs AVX2 instructions.
bool MixHasAvx2();
extern const MixKernels MixAvx2;
#endif

// The Sound Blaster's conversion of a side's sum: sum x amp, down 19 bits, clipped, plus 128.
// The product of a sum clamped to +-MixSBLimit(amp) fits 32 bits and clips the same way, as
// any sum beyond that limit clips whole (limit x amp >= 128 x 2^19).
inline std::int32_t MixSBLimit(std::int32_t amp) {
    return ((std::int32_t{1} << 26) + amp - 1) / amp;
}
