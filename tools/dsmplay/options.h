// dsmplay's command line.
#pragma once

#include "tools/dsmplay/render_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct Options {
    std::vector<std::string> Files;          // "-" is standard input
    int Card = 5;                            // the sound device model, as a CardID
    int Rate = 22050;                        // mixing rate for the Sound Blaster models
    std::string Config;                      // a SOUND.CFG to take the device from instead
    std::string Out;                         // render to this file ("-": standard output) instead
    bool Render = false;                     // render each module to a file named after it instead
    RenderFormat Format = RenderFormat::Wav; // what Render writes
    std::string OutDir;                      // where Render writes; empty: beside each module
    bool Loop = false;                       // play on after the song comes back to its start
    bool Info = false;                       // describe the module
    bool Timeline = false;
    bool Quiet = false;      // nothing printed while playing
    double Seconds = -1;     // stop after this long (below 0: no limit of its own)
    double StartSeconds = 0; // begin this far into the song
    int StartOrder = -1;     // begin at this order position instead (below 0: not asked)
    std::uint16_t Muted = 0; // channels silenced, bit k for channel k + 1
    bool Pattern = false;    // start with the pattern view
    bool Patterns = false;   // --info lists every pattern's rows
    bool Help = false;
    bool Version = false;
};

extern const char* const Usage;

// A song that never comes back to its start plays or renders this long at most.
inline constexpr double LongestSong = 3600;

// False with a one-line message in error for options that are wrong or do not go together.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error);

// The file Render writes for a module: its name with the format's ending in place of its own,
// beside it or in OutDir.
std::string RenderTarget(const Options& o, const std::string& module);
