// Plays a module in real time on the host's sound device, with a header, a status line and
// keys on a terminal.
#pragma once

#include "common/dsmcard.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/source.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A module to play, as a silent walk found it, and its place in the list (from 1).
struct Tune {
    const ModuleFile* File = nullptr;
    SongMap Map;
    std::string Title;
    int Channels = 0;
    std::size_t Number = 1, Count = 1;
};

// What the listener chose that stays from one module to the next.
struct Listening {
    int Percent = 100;       // the volume
    std::uint16_t Muted = 0; // channels silenced, bit k for channel k + 1
    bool Pattern = false, Meters = false, Info = false; // the views shown
};

// How a module's play ended. NoCard: the sound card did not start, nor will it for the next.
// Next and Previous: the listener asked for the next or the previous file.
enum class PlayEnd { Done, Quit, Failed, NoCard, Next, Previous };

// Plays t on card for PlayLength. Stops on q or Esc (Quit), n or p, a stop signal (signal set
// to its number) or a failure, whose message goes to standard error.
PlayEnd PlayModule(const Options& o, const Tune& t, const DSMCard& card, Listening& l, int& signal);
