// Writes a module in the format the loader reads.
#pragma once

#include "music/dsm.h"

#include <vector>

// The module's bytes: RIFF header, the song chunk, then instrument chunks 1.. and pattern
// chunks 0.. in order. Instruments are taken in memory form, as the loader leaves them
// (signed 8-bit data at Address), and stored in the form their Flags name (signed or
// unsigned, delta-coded or not), so that loading the bytes gives the module back.
std::vector<byte> DSMWriteBytes(const DSM& Module);
bool DSMWriteFile(const DSM& Module, const char* FileName);
