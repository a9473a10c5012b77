// A module's rows in time, played without sound.
#pragma once

#include "music/dsm.h"

#include <cstdio>

// Plays Module silently from its first row, ticking the player directly, and writes one line
// per row played to Out: "time_ms order pattern row tempo bpm". time_ms is the start of the
// row's first tick in milliseconds with three decimals (a tick lasts 2500 / BPM ms); order,
// pattern and row are where the row was read; tempo and bpm those it is played with, after
// its own speed commands.
// With Seconds below 0 it runs until the song starts over at position 0 (that row is the last
// line), or until it would only repeat rows already seen without ever getting there; a song
// without a playable order entry has no rows. With Seconds 0 or more it writes every row that
// starts before that time.
// Starts and stops the music: nothing else may be playing.
void WriteTimeline(DSM* Module, double Seconds, std::FILE* Out);
