// The widths the programs were written with: byte and word are unsigned 8 and 16 bits,
// and a plain int of theirs is 16 bits (int16_t here).
#pragma once

#include <cstdint>

using byte = std::uint8_t;
using word = std::uint16_t;
