// Turns a parsed song text into a module in memory: instruments synthesized, patterns packed.
#pragma once

#include "music/dsm.h"
#include "tools/mkassets/song_text.h"

#include <memory>
#include <string>
#include <vector>

// The module and the storage its pointers point into. Not copyable: Module points at the
// vectors' contents.
struct SongModule {
    DSM Module{};
    std::vector<DSMInst> Insts;
    std::vector<std::vector<std::int8_t>> SampleData;
    std::vector<DSMPatt> Patts;
    std::vector<std::vector<byte>> PattData;

    SongModule() = default;
    SongModule(const SongModule&) = delete;
    SongModule& operator=(const SongModule&) = delete;
};

// The packed rows of one pattern: per row the events of its non-empty cells, then a zero byte.
std::vector<byte> PackPattern(const SongPattern& pattern, int channels);

// Builds the module. Fails (error as "line N: ...") when an instrument cannot be synthesized.
bool BuildSong(const SongText& song, SongModule& out, std::string& error);
