// The Gravis Ultrasound mix's inner loop for processors with AVX2, chosen at run time.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define DSM_MIX_AVX2 1

// True when the processor runs AVX2 instructions.
bool MixHasAvx2();

// Mixes groups of eight frames of one voice into the rows left and right, exactly as
// frame by frame: byte x 128 + (next - byte) x the fraction's top 7 bits, times the side's
// gain. Works only while the step is at most two bytes, eight frames remain, and the
// 16 bytes from the group's first byte lie within the length bytes at data; stops at the
// first group that does not qualify. pos, left, right and n move past the frames mixed.
void MixGUSGroupsAvx2(const std::int8_t* data, std::uint32_t length, std::uint64_t& pos,
                      std::uint64_t step, std::int32_t*& left, std::int32_t*& right,
                      std::uint32_t& n, std::int32_t leftGain, std::int32_t rightGain);
#endif
