// Plays a module in real time on the host's sound device, with a status line and keys on a
// terminal.
#pragma once

#include "common/dsmcard.h"
#include "tools/dsmplay/options.h"
#include "tools/dsmplay/song_map.h"
#include "tools/dsmplay/source.h"

#include <string>

// The device record the options ask for. False with a message when --config is not a
// SOUND.CFG that can be read.
bool CardFromOptions(const Options& o, DSMCard& Card, std::string& Error);

// How a module's play ended. NoCard: the sound card did not start, nor will it for the next.
enum class PlayEnd { Done, Quit, Failed, NoCard };

// Plays File on Card for PlayLength. Stops on q or Esc (Quit), a stop signal (Signal set to
// its number) or a failure, whose message goes to standard error.
PlayEnd PlayModule(const Options& o, const ModuleFile& File, const SongMap& Map,
                   const DSMCard& Card, int& Signal);
