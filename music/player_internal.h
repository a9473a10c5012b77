// The player's own state and the pieces of its tick, shared by the player's files only.
#pragma once

#include "music/player.h"
#include "music/voice.h"

#include <algorithm>
#include <cstdint>

inline constexpr int DSMMaxChannels = 16;
inline constexpr word DSMMinPeriod = 28;
inline constexpr word DSMMaxPeriod = 6848;
inline constexpr byte DSMNoVolume = 0xFF; // a volume byte of 0x80 or more: no change

// One channel of the song: what its last events left behind, and this row's event.
struct DSMChannel {
    const DSMInst* Inst;
    std::uint32_t Rate; // MidCRate of the instrument, as finetune changed it
    byte Note;          // last note played, 0 before the first
    word Period;        // the channel's period; 0 when the pitch did not fit
    byte Volume;        // 0-64

    // This row's event; cleared before every row.
    byte EvNote;
    byte EvInst;
    byte EvVolume;
    byte Command;
    byte Param;

    word PortaTarget;
    byte PortaSpeed;
    byte VibSpeed, VibDepth, VibPos;
    byte TremSpeed, TremDepth, TremPos;
};

struct DSMPlayer {
    DSM* Module;
    bool Playing;
    byte Tick;            // 0 on a row's first tick, then 1 to Tempo - 1
    byte NumChannels;     // channels played, at most 16
    const DSMPatt* Patt;  // pattern playing; null for a pattern the module lacks
    std::uint32_t Cursor; // next byte of its packed rows
    DSMChannel Chan[DSMMaxChannels];
};

extern DSMPlayer DSMPlay;
extern DSMMusicInfo DSMInfo;

// Order walk on a row's first tick: moves to the next row and reads its events. Returns false
// when no order entry can be played; NewPattern tells whether the row began a pattern.
bool DSMNextRow(bool& NewPattern);
// Event application on a row's first tick, and the running effects on the ticks after it.
void DSMApplyEvent(int ch);
void DSMEffectTick(int ch, byte tick);
// Starts the channel's instrument from its first byte at the channel's period.
void DSMStartNote(int ch);

// Pitch: the period of note n (1-96) at a rate; 0 when it does not fit 16 bits.
word DSMNotePeriod(int n, std::uint32_t rate);
extern const std::uint16_t DSMFinetuneRate[16];

// Portamento up and down: the period less By, not below 28, or plus By, not above 6848. A
// channel whose period is 0 (no note yet, or one too low for its rate) slides from 0 too.
inline word DSMSlideUp(word Period, int By) {
    return static_cast<word>(std::max(Period - By, int{DSMMinPeriod}));
}
inline word DSMSlideDown(word Period, int By) {
    return static_cast<word>(std::min(Period + By, int{DSMMaxPeriod}));
}

// A period for the voice: 0 leaves the voice's pitch as it is.
inline void DSMSetPitch(DSMVoice& Voice, word Period) {
    if (Period != 0)
        Voice.Period = Period;
}
