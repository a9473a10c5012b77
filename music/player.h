// The player: walks the order list and applies the events row by row, tick by tick.
// It publishes its state in DSMMusicInfo and drives the voices of music/voice.h.
#pragma once

#include "music/dsm.h"

struct DSMMusicInfo {
    byte OrderPosition; // index into Song.Orders
    byte PatternNumber; // Orders[OrderPosition]
    byte PatternRow;    // 0-63
    byte Tempo;         // ticks per row
    byte BPM;           // ticks per second = BPM * 2 / 5
    byte SyncMark;      // low 7 bits of the last 0x0B parameter of 0x80 or more
    byte OrderLength;   // low byte of NumOrders
    byte ActiveTracks;  // NumChannels
    byte BreakFlag;     // 0 none, 1 pattern break pending, 2 position jump pending (or start)
};

std::int16_t DSMPlayMusic(DSM* Module); // 0 when started
void DSMStopMusic();
DSMMusicInfo* DSMGetMusicInfo();

// True while a module plays (between DSMPlayMusic and DSMStopMusic).
bool DSMMusicPlaying();
// One player tick. The device calls it at BPM * 2 / 5 ticks a second while music plays.
void DSMPlayerTick();
