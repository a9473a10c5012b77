// The sound configuration record and its file, SOUND.CFG: 8 bytes, no header, little-endian.
#pragma once

#include "pc/types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
struct DSMCard {
    byte CardID;  // 0 silent, 1 SB, 2 SB 2.01, 3 SB Pro, 4 SB 16, 5 GUS; 6-255 silent
    byte Flags;   // carries nothing
    word IOAddr;  // base port, e.g. 0x220
    byte IRQNum;  // 0-15
    byte DRQNum;  // 8-bit DMA channel 0-3
    word MixRate; // Hz per output channel
};
#pragma pack(pop)
static_assert(sizeof(DSMCard) == 8);
static_assert(offsetof(DSMCard, IOAddr) == 2 && offsetof(DSMCard, MixRate) == 6);

inline constexpr const char* SoundCfgName = "SOUND.CFG";

// Reads the first 8 bytes of the file into *card. 0 when all 8 were read; 1 when the file
// cannot be opened (card untouched) or is shorter (card may be partly filled).
std::int16_t ReadSoundCfg(const char* fileName, DSMCard* card);
// The same from a stream that is already open, from its current position; the stream stays
// open.
std::int16_t ReadSoundCfgFrom(std::FILE* f, DSMCard* card);

// Writes the record as the whole content of fileName, through a new file beside it that is
// renamed over it only once every write and the close have succeeded. Returns false on any
// failure; the old file is then as it was.
bool WriteSoundCfg(const char* fileName, const DSMCard& card);
