// The turned sprite: every pixel of the 32x32 BOB rotated about its pixel (16, 16) and
// stored into the off-screen buffer around a point.
#pragma once

#include "pc/types.h"

#include <cstdint>

// Rotates bob by angle (whole radians) so that its pixel (16, 16) lands on (sx, sy) of the
// off-screen buffer. Pixels that would land past the buffer's end are dropped.
void RotaBOBnPUT(const byte* bob, std::int16_t sx, std::int16_t sy, std::int16_t angle);
