// The loader's steps and the kit's sample services that they use. Each step works on an open
// file positioned at a chunk body and leaves DSMStatus set when it fails.
#pragma once

#include "music/dsm.h"

#include <cstdint>
#include <cstdio>

DSMInst* DSMLoadInst(std::FILE* Handle);
// Reads Inst->Length bytes of sample data from Handle and hands them to the device; on
// failure frees what it took, leaves Address null and returns false with DSMStatus set.
bool DSMReadSampleData(DSMInst* Inst, std::FILE* Handle);
DSMPatt* DSMLoadPatt(std::FILE* Handle);
void DSMFreeInst(DSMInst* Inst);
void DSMFreePatt(DSMPatt* Patt);

// A whole module from an open file whose RIFF header stands at FileOffset. The file stays
// open; DSMLoad opens and closes it around this.
DSM* DSMLoadFrom(std::FILE* Handle, std::uint32_t FileOffset);

// A plain mono 8-bit PCM WAV file as one instrument, and its release.
DSMInst* DSMLoadSample(const char* FileName, std::uint32_t FileOffset);
void DSMFreeSample(DSMInst* Inst);

// Little-endian fields of a record read from a file.
inline word DSMGetWord(const byte* p) {
    return static_cast<word>(p[0] | p[1] << 8);
}
inline std::uint32_t DSMGetLong(const byte* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline constexpr std::uint32_t DSMCodeRIFF = 0x46464952;
inline constexpr std::uint32_t DSMCodeDSMF = 0x464D5344;
inline constexpr std::uint32_t DSMCodeSONG = 0x474E4F53;
inline constexpr std::uint32_t DSMCodeINST = 0x54534E49;
inline constexpr std::uint32_t DSMCodePATT = 0x54544150;

// Sample data in the file's form turned into the kit's working form (signed 8-bit), in place:
// delta decoding when Flags has DSMInstDelta, then the sign flip when DSMInstSigned is clear.
void DSMConvertSample(word Flags, std::int8_t* Data, std::uint32_t Length);
// The inverse, used by the writer: signed 8-bit data into the form Flags names.
void DSMEncodeSample(word Flags, std::int8_t* Data, std::uint32_t Length);
