// What the player did on its last tick, for tools that follow a song row by row.
#pragma once

#include "pc/types.h"

struct DSMTickReport {
    bool RowRead;       // the tick was a row's first tick and read a row
    bool NewPattern;    // that row began a pattern: at the start, after a pattern's end, a break or
                        // a jump
    bool Stalled;       // the tick was a row's first tick and no order entry could be played
    byte OrderPosition; // where the row was read, before its own jumps and breaks
    byte PatternNumber;
    byte PatternRow;
};

const DSMTickReport& DSMLastTick();
