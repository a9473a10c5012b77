// The demo's one palette: the cube's colour, the text ramp and the ramps the pictures share.
#pragma once

#include "tools/mkassets/pcx.h"

// A run of palette entries from dark to bright.
struct Ramp {
    int First;
    int Count;
};

constexpr int Black = 0;
constexpr int CubeColour = 10;
constexpr int White = 11;
constexpr int Red = 12;
constexpr int Pink = 15;
constexpr int Outline = 2;       // entries 1 to 9 are dark greys
constexpr Ramp TextRamp{16, 16}; // 31 is the glyphs' top row, 17 their bottom
constexpr Ramp Night{32, 32};    // black, navy, blue, pale blue, white
constexpr Ramp Leaf{64, 32};     // deep green to yellow-green
constexpr Ramp Gold{96, 32};     // dark brown, orange, gold, pale yellow
constexpr Ramp Rose{128, 32};    // deep purple, magenta, pink, white
constexpr Ramp Grey{160, 32};    // black to white
constexpr Ramp Dusk{192, 32};    // navy, violet, rose, orange, pale yellow
constexpr Ramp Teal{224, 32};    // dark teal, cyan, white

Palette DemoPalette();
