// What the display shows, as RGB pixels: the 320x200 frame through the DAC in mode 0x13,
// black in any other mode.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <vector>

inline constexpr int DisplayWidth = 320;
inline constexpr int DisplayHeight = 200;

// The DAC's 256 entries (6 bits a component) as 8-bit red, green and blue: 768 bytes.
void DacToRgb(const byte* dac, std::uint8_t* rgb);

// Fills rgb with DisplayWidth x DisplayHeight x 3 bytes.
void DisplayToRgb(std::uint8_t* rgb);

// The display's state as it affects the picture, for telling whether it changed: the mode,
// then in mode 0x13 the frame (from SnapshotFrame on) and the DAC, in any other mode the
// text screen's cells.
void DisplaySnapshot(std::vector<std::uint8_t>& out);
// Whether the display's state is still what snapshot holds, compared where it lies, eight
// bytes at a time, without a copy: a still screen is compared at every retrace.
bool DisplayMatches(const std::vector<std::uint8_t>& snapshot);
inline constexpr std::size_t SnapshotFrame = 1;
inline constexpr std::size_t SnapshotDac =
    SnapshotFrame + std::size_t{DisplayWidth} * DisplayHeight;
