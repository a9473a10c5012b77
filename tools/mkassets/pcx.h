// Writing 8-bit, one-plane PCX pictures: header, run-length coded rows, colour table.
#pragma once

#include "pc/types.h"

#include <array>
#include <string>
#include <vector>

using Palette = std::array<byte, 768>;

// The whole file for a w x h picture (w even), pixel (x, y) at px[y * w + x].
std::vector<byte> EncodePcx(int w, int h, const std::vector<byte>& px, const Palette& pal);

// Writes EncodePcx's bytes to path; prints what failed (also pixels that are not w x h) and
// returns false.
bool WritePcx(const std::string& path, int w, int h, const std::vector<byte>& px,
              const Palette& pal);
