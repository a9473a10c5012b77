// What a failed load means, in words.
#pragma once

#include "pc/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One wording for each of the loader's status codes.
const char* DSMStatusText(std::int16_t Status);

// Why loading Data (a whole module file) failed with Status, as precisely as the bytes tell:
// "not a module of this format", "the file ends at byte 4242, inside pattern 3's chunk,
// which starts at byte 212", ...
// Falls back to DSMStatusText where the bytes do not show the cause.
std::string DSMDescribeFailure(const byte* Data, std::size_t Size, std::int16_t Status);
