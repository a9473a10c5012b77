// Plays or renders a module on the emulated PC with the chosen sound device.
#pragma once

#include "common/dsmcard.h"
#include "tools/dsmplay/options.h"

// The device record the options ask for. False with a message when --config cannot be read.
bool CardFromOptions(const Options& o, DSMCard& Card, std::string& Error);

// Plays on the host's sound device in real time, or renders to o.Wav in virtual time.
// Returns the program's exit status; messages go to standard error.
int PlayModule(const Options& o, const DSMCard& Card);
