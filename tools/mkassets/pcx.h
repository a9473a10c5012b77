// Writing 8-bit, one-plane PCX pictures: header, run-length coded rows, colour table.
#pragma once

#include "pc/types.h"

#include <array>
#include <string>
#include <vector>

using Palette = std::array<byte, 768>;

// The whole file for a W x H picture (W even), pixel (x, y) at Px[y * W + x].
std::vector<byte> EncodePcx(int W, int H, const std::vector<byte>& Px, const Palette& Pal);

// Writes EncodePcx's bytes to Path; prints what failed (also pixels that are not W x H) and
// returns false.
bool WritePcx(const std::string& Path, int W, int H, const std::vector<byte>& Px,
              const Palette& Pal);
