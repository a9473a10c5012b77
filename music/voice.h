// The voices: what the player asks of each channel's sound, read by the mixer.
// Plain data shared by the player (which writes it on ticks) and the mixer (which reads it
// and advances positions); both run on the same thread.
#pragma once

#include "music/dsm.h"

#include <cstdint>

inline constexpr int DSMMaxVoices = 16;
inline constexpr std::uint32_t DSMPeriodClock = 3579364; // frequency = clock / period

struct DSMVoice {
    const DSMInst* Inst;    // the voice's sample; null before its first and after a stop
    std::uint32_t Position; // byte position in the sample, whole part
    std::uint32_t Fraction; // and fraction, in units of 1/2^32
    bool Playing;           // false once a one-shot has run past its end, or started there
    word Period;            // pitch: frequency = DSMPeriodClock / Period; 0 keeps silent
    byte Volume;            // 0-64
    byte Balance;           // 0x00 left, 0x40 centre, 0x80 right, above 0x80 surround
};

extern DSMVoice DSMVoices[DSMMaxVoices];
extern int DSMNumVoices; // voices in use, set by DSMSetupVoices

// A listener's choice, kept apart from what the player drives: bit k set mixes voice k as
// silent from the next block on, while it moves through its sample as it would if heard.
extern std::uint16_t DSMMutedVoices;

// While DSMMeasureLevels is true, the mixer keeps in DSMVoiceLevels each voice's loudest
// value since the reader last set it to 0, at its volume: 0 to DSMFullLevel (full scale at
// volume 64).
inline constexpr std::uint16_t DSMFullLevel = 16384;
extern bool DSMMeasureLevels;
extern std::uint16_t DSMVoiceLevels[DSMMaxVoices];

// Starts the voice on Inst's sample from byte Offset (at or beyond the end: the voice falls
// silent and keeps the sample).
void DSMVoiceStart(DSMVoice& Voice, const DSMInst* Inst, std::uint32_t Offset);
void DSMVoiceStop(DSMVoice& Voice);
