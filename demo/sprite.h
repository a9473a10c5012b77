// The turned sprite: every pixel of the 32x32 BOB rotated about its pixel (16, 16) and
// stored into the off-screen buffer around a point.
#pragma once

#include "pc/types.h"

#include <cstdint>

// Rotates bob by angle (whole radians) so that its pixel (16, 16) lands on (Sx, Sy) of the
// off-screen buffer. Pixels that would land past the buffer's end are dropped.
void RotaBOBnPUT(const byte* bob, std::int16_t Sx, std::int16_t Sy, std::int16_t angle);
