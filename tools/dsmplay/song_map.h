// A song's course in time, found by walking it silently before it is played: how long one
// pass lasts and where each pattern begins, so that a player can end on time and seek.
#pragma once

#include "music/dsm.h"
#include "tools/dsmplay/timeline.h"

#include <vector>

// A point where the song enters a pattern, with the state it plays there.
struct OrderMark {
    double Ms = 0;
    byte Order = 0, Row = 0, Tempo = 0, BPM = 0;
};

struct SongMap {
    SongEnd End = SongEnd::NoRows;
    double Ms = 0;                 // StartsOver: the time it starts over, the song's length
    int Rows = 0;                  // rows of one pass
    std::vector<OrderMark> Marks;  // every pattern entry of one pass, in time order
    std::vector<OrderMark> Starts; // every row of one pass, in time order
};

// Walks module silently from its start (it must not be playing).
SongMap MapSong(DSM* module);

// The mark of marks playing at ms: the last one that starts at or before it (0 when none does).
std::size_t MarkAt(const std::vector<OrderMark>& marks, double ms);
