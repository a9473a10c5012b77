// The module format's records as the loader keeps them in memory, and the loader.
#pragma once

#include "pc/types.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The song chunk's body, byte for byte as in the file (192 bytes, little-endian).
struct DSMSong {
    char SongName[28];
    word Version;
    word Flags;
    std::uint32_t Pad;
    word NumOrders;
    word NumSamples;
    word NumPatterns;
    word NumChannels;
    byte GlobalVolume;
    byte MasterVolume;
    byte InitTempo;
    byte InitBPM;
    byte ChanMap[16];
    byte Orders[128];
};
#pragma pack(pop)
static_assert(sizeof(DSMSong) == 192);
static_assert(offsetof(DSMSong, NumOrders) == 36 && offsetof(DSMSong, ChanMap) == 48);

inline constexpr int DSMInstFileSize = 64; // an instrument record's size in the file
inline constexpr std::uint32_t DSMMaxSampleLength = 65534; // sample bytes a module may hold

// An instrument. The fields are those of the 64-byte file record; Address is null for an
// instrument without data, else where the converted (signed 8-bit) data lives: main memory,
// or the card's own memory.
struct DSMInst {
    char FileName[13];
    word Flags; // 1 looped, 2 signed, 4 delta-coded
    byte Volume;
    std::uint32_t Length;
    std::uint32_t LoopStart;
    std::uint32_t LoopEnd;
    std::int8_t* Address;
    word MidCRate;
    word Period;
    char SampleName[28];
    bool OwnsData; // Address is a main-memory block of the module's, set by the loader
};

inline constexpr word DSMInstLooped = 0x0001;
inline constexpr word DSMInstSigned = 0x0002;
inline constexpr word DSMInstDelta = 0x0004;

// A pattern: the chunk body as in the file. Length counts the whole record, its own two bytes
// included; Data holds the Length - 2 bytes of packed rows.
struct DSMPatt {
    word Length;
    byte* Data;
};

inline constexpr int DSMMaxInsts = 100;
inline constexpr int DSMMaxPatts = 128;

struct DSM {
    DSMSong Song;
    DSMInst* Inst[DSMMaxInsts]; // entry k-1 is instrument k
    DSMPatt* Patt[DSMMaxPatts]; // entry k is pattern k
};

// Why the last load failed. Set on failure only, never cleared.
extern std::int16_t DSMStatus;
inline constexpr std::int16_t DSMErrNoMemory = 1;
inline constexpr std::int16_t DSMErrDevice = 2;
inline constexpr std::int16_t DSMErrOpen = 3;
inline constexpr std::int16_t DSMErrFormat = 4;
inline constexpr std::int16_t DSMErrRead = 5;

DSM* DSMLoad(const char* FileName, std::uint32_t FileOffset);
void DSMFree(DSM* Module);
// Frees every module loaded and not freed yet. For a host that runs a program again in the
// same process: what the last run loaded goes, as a program's memory does when it ends.
void DSMFreeLoaded();
