// Notices when a playing song comes back to its start.
#pragma once

#include "music/player.h"

struct SongWatch {
    byte Order = 0;
    byte Row = 0;
    bool Wrapped = false;
};

// Looks at the player's position; true from the moment it has gone back to order position 0
// (from a later position, or to an earlier row of position 0).
bool SongWrapped(SongWatch& w, const DSMMusicInfo& Info);
