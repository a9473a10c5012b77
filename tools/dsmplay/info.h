// dsmplay --info: the module's song header, order list, instruments and patterns, and the
// song's length in time.
#pragma once

#include "music/dsm.h"

#include <cstdio>
#include <string>

// Writes the description to Out. The module must not be playing (the length is found by
// playing it silently).
void PrintInfo(DSM& Module, std::FILE* Out);

// The song's name as it can be shown: printable characters only, others as '?'.
std::string SongTitle(const DSM& Module);
