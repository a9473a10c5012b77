// What the display shows, as RGB pixels: the 320x200 frame through the DAC in mode 0x13,
// black in any other mode.
#pragma once

#include <cstdint>

inline constexpr int DisplayWidth = 320;
inline constexpr int DisplayHeight = 200;

// Fills rgb with DisplayWidth x DisplayHeight x 3 bytes.
void DisplayToRgb(std::uint8_t* rgb);
