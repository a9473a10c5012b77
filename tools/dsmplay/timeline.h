// A module's rows in time, played without sound.
#pragma once

#include "music/dsm.h"
#include "music/player.h"
#include "music/player_trace.h"

#include <cstdio>
#include <functional>

// Plays module silently from its first row, ticking the player directly, and writes one line
// per row played to out: "time_ms order pattern row tempo bpm". time_ms is the start of the
// row's first tick in milliseconds with three decimals (a tick lasts 2500 / BPM ms); order,
// pattern and row are where the row was read; tempo and bpm those it is played with, after
// its own speed commands.
// With seconds below 0 it runs until the song starts over, coming back to the position of its
// first row (position 0, or the first one not skipped; that row is the last line), or until it
// would only repeat rows already seen without ever getting there; a song without a playable
// order entry has no rows. With seconds 0 or more it writes every row that
// starts before that time.
// Starts and stops the music: nothing else may be playing. A failed write shows in out.
void WriteTimeline(DSM* module, double seconds, std::FILE* out);

// How a silent walk through the song ended.
enum class SongEnd {
    StartsOver, // the last row visited is back at the song's first position: the song's end
    Repeats,    // it would only repeat rows already played, never coming back to its start
    NoRows,     // no order entry can be played
    TimeUp,     // the time given ran out first
};

// The walk behind WriteTimeline: visit gets each row's start time in ms, where it was read and
// the state it plays with.
using RowVisitor =
    std::function<void(double Ms, const DSMTickReport& Row, const DSMMusicInfo& Info)>;
SongEnd WalkSong(DSM* module, double seconds, const RowVisitor& visit);
