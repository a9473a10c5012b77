// The desktop icon: a square from the middle of the title picture as the monitor shows it
// (4:3), made smaller by averaging.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <vector>

struct RgbPicture {
    int W;
    int H;
    std::vector<std::uint8_t> Rgb; // 3 bytes a pixel, rows top to bottom
};

// The 320x200 picture of a picture file's bytes in the colours the display shows them (the
// table at the end, shifted right by 2 as the DAC takes it). Empty when the file holds no
// whole picture.
RgbPicture DecodePicture(const std::vector<byte>& file);

// The size x size icon: the picture's middle 240 columns, which the monitor's 4:3 shows
// square, each icon pixel the average of the part of them it covers.
RgbPicture IconOf(const RgbPicture& picture, int size);
