// The Gravis Ultrasound mix's two passes. First each heard voice's values for a block of
// frames: byte x 128 + (next - byte) x the top 7 bits of the position's fraction, which
// fits 16 bits. Then, frame by frame, the sums of those values times each voice's gains,
// down 13 bits and clipped to 16 bits, left and right interleaved.
#pragma once

#include <cstdint>

// One heard voice's values for the block, and its gains (0-4096).
struct MixRow {
    const std::int16_t* Values;
    std::int32_t Left, Right;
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

// The output of frames 0 to n, rounded down to whole groups of sixteen frames, from count
// rows; returns the frames done.
std::uint32_t SumRowsAvx2(const MixRow* rows, int count, std::uint32_t n, std::int16_t* out);
#endif
