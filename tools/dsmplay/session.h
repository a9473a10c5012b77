// A module playing on a started sound card, with the kit's service called 70 times a second
// as the demo's timer would call it (it runs the song for the Sound Blaster models).
#pragma once

#include "common/dsmcard.h"
#include "music/dsm.h"
#include "pc/pc.h"
#include "tools/dsmplay/source.h"

#include <string>

struct PollTimer {
    Ticks Start = 0;
    std::uint64_t Count = 0;
    PcEventId Id = 0;
};

struct Session {
    DSM* Module = nullptr;
    PollTimer Poll;
    Ticks Start = 0; // PC time when the music started
};

// The card's name for messages.
const char* CardName(byte cardId);

// Starts the card (the PC must be powered on), loads the module onto it and plays it. False
// when the card does not start (cardFailed set; the caller knows the host's reason) or the
// module does not load on it (the reason in error).
bool SessionStart(Session& s, const ModuleFile& file, const DSMCard& card, bool& cardFailed,
                  std::string& error);
// Stops the music and the card and frees the module.
void SessionStop(Session& s);
