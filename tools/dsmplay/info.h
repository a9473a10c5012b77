// dsmplay --info: the module's song header, order list, instruments and patterns, and the
// song's length in time.
#pragma once

#include "music/dsm.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Writes the description of m to out. The module must not be playing (the length is found by
// playing it silently).
void PrintInfo(DSM& m, std::FILE* out);

// A fixed-size text field of the module (a name) as it can be shown, up to its first NUL:
// printable characters only, others as '?'.
std::string FieldText(const char* field, std::size_t size);

// An instrument's loop as the listings show it: "start-end" in samples, or "-" for none.
std::string LoopText(const DSMInst& i);

// The song's name as it can be shown: printable characters only, others as '?'.
std::string SongTitle(const DSM& module);
