// The sound card dsmplay plays or renders on, as its options choose it.
#pragma once

#include "common/dsmcard.h"
#include "tools/dsmplay/options.h"

#include <string>

// The device record the options ask for. False with a message when --config is not a
// SOUND.CFG that can be read.
bool CardFromOptions(const Options& o, DSMCard& card, std::string& error);
