// Renders a module to a sound file in virtual time, as fast as the machine allows.
#pragma once

#include "common/dsmcard.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/source.h"

#include <string>

// The length to play in ms: one pass of the song, or o.Seconds from the start when given
// (alone with --loop, else the shorter of the two); a song that never comes back to its start
// gets LongestSong and limited is set. Below 0 when there is nothing to play.
double PlayLength(const Options& o, const SongMap& map, bool& limited);

// Where play begins, in ms into the song: o.StartSeconds, or the first time the song enters
// order position o.StartOrder. False with a message in error when the song never gets there.
bool StartMs(const Options& o, const SongMap& map, double& ms, std::string& error);

// Renders file on card (one that plays, 1 to 5) to target ("-": WAV on standard output), from
// StartMs to PlayLength, in the format target's name asks for, with the song's title in the
// file's tags where the format has them. Returns the exit status; messages go to standard
// error.
int RenderModule(const Options& o, const ModuleFile& file, const SongMap& map,
                 const std::string& title, const DSMCard& card, const std::string& target);
