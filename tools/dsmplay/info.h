// dsmplay --info: the module's song header, order list, instruments and patterns, and the
// song's length in time.
#pragma once

#include "music/dsm.h"

#include <cstdio>
#include <string>

// Writes the description of m to out. The module must not be playing (the length is found by
// playing it silently).
void PrintInfo(DSM& m, std::FILE* out);

// The song's name as it can be shown: printable characters only, others as '?'.
std::string SongTitle(const DSM& module);
