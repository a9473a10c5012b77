// The Gravis Ultrasound mix's two passes. First each heard voice's values for a block of
// frames: byte x 128 + (next - byte) x the top 7 bits of the position's fraction, which
// fits 16 bits. Then, frame by frame, the sums of those values times each voice's gains,
// down 13 bits and clipped to 16 bits, left and right interleaved.
#pragma once

#include <cstddef>
#include <cstdint>

// Two heard voices' values for the block, and their gains (0-4096) for each side as a
// pair of 16-bit halves, the first voice's in the low half. A voice without a partner pairs
// with itself at no gain.
struct MixPair {
    const std::int16_t* First;
    const std::int16_t* Second;
    std::int32_t LeftGains, RightGains;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define DSM_MIX_AVX2 1

// True when the processor runs AVX2 instructions.
bool MixHasAvx2();

// The values of groups of sixteen frames from pos, step apart, while the step is at most two
// bytes, sixteen frames remain, and the 16 bytes from the first byte each half of a group
// reads lie within the length bytes at data; stops at the first group that does not
// qualify. pos, values and n move past the frames done.
void InterpolateGroupsAvx2(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos,
                           std::uint64_t step, std::int16_t*& values, std::uint32_t& n);

// The output of frames 0 to n, rounded down to whole groups of 32 frames, from count
// pairs; returns the frames done.
std::uint32_t SumPairsAvx2(const MixPair* pairs, std::size_t count, std::uint32_t n,
                           std::int16_t* out);
#endif
