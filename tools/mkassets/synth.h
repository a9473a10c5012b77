// Instrument synthesis: a recipe name and its numeric parameters in, 8-bit signed sample out.
// Everything is computed the same way on every run: doubles without reordering and a fixed
// noise seed.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SynthSample {
    std::vector<std::int8_t> Data; // signed 8-bit, peak near +-126
    word MidCRate = 8363;          // rate at which note 49 (C-4) plays the sample
    bool Looped = false;
    std::uint32_t LoopStart = 0;
    std::uint32_t LoopEnd = 0;
};

using SynthParams = std::map<std::string, std::string>;

// Recipes: "kick", "snare", "hat", "tone" (see docs/song-format.md for their parameters).
// Returns false with a message in error for an unknown recipe or parameter, a value out of
// range, or a sample longer than the format allows.
bool Synthesize(const std::string& recipe, const SynthParams& params, SynthSample& out,
                std::string& error);
