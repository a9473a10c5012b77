// How the 320x200 picture fills a window: where it goes, and how source pixels map to window
// pixels in each of the scalings.
#pragma once

#include "pc/types.h"

#include <cstdint>
#include <vector>

enum class Scaling {
    Sharp,   // whole-number enlargement with square edges, then smoothed to the exact size
    Nearest, // straight to the size, nearest pixel: rows may differ by one in height
    Integer, // every row the same whole number of rows, as many as fit, black around it
    Crt,     // sharp, under scanlines and an aperture mask, as bright on average
};

// The scalings in the order a key cycles through them, and the one after mode.
Scaling NextScaling(Scaling mode);

struct PictureRect {
    int X, Y, W, H;
};

// The picture's place in an output of width x height pixels: as large as fits, centred, 4:3
// with aspect (320x240 in shape), 16:10 without (square pixels).
PictureRect PictureRectFor(int width, int height, Scaling scaling, bool aspect);

// One axis: for each output pixel the source pixel and the weight, 0 to 256, with which the
// next source pixel blends in.
struct AxisMap {
    std::vector<int> From;
    std::vector<std::uint16_t> Weight;
};

// Sharp: as if each source pixel were first repeated a whole number of times (the largest
// that fits), then the result scaled linearly to output pixels. Otherwise nearest pixel.
AxisMap MapAxis(int source, int output, bool sharp);

// A part of the 320x200 frame: columns X0 to X1 - 1 of rows Y0 to Y1 - 1. Empty when X0 == X1.
struct SourceBox {
    int X0, Y0, X1, Y1;
};

inline constexpr SourceBox WholeFrame{0, 0, 320, 200};

// The smallest box that holds every pixel in which two 320x200 frames differ.
SourceBox ChangedBox(const byte* before, const byte* after);

// What a scaled picture keeps between frames: the maps for one rect and scaling, and the
// source rows widened to the rect's width.
struct Scaler {
    PictureRect Rect{0, 0, 0, 0};
    Scaling Mode = Scaling::Sharp;
    AxisMap X, Y;
    std::vector<std::uint32_t> Lines;
    std::vector<std::uint16_t> Shade; // crt: per output row, 3 lane gains for each mask column
};

// Crt: for each of height output rows, the gain (256 for 1) of the 3 mask columns' 3 byte
// lanes, row by row. Scanlines darken the rows between source rows and brighten their
// middles; the mask gives each column of three one lane brighter, the two others darker. Both
// average 1, so the picture keeps its level; either is left out where its pixels would be
// too few to show it (under 2 output pixels a source pixel).
std::vector<std::uint16_t> CrtShade(int width, int height);

// Draws the part of the frame (320x200 colour indexes) through colours (32-bit pixels, 8 bits
// a channel in any order) into dest, the whole frame filling rect; pitch counts pixels. Only
// the output pixels that the part reaches are written; returns them (in dest's coordinates).
PictureRect ScaleFrame(const byte* frame, const std::uint32_t* colours, std::uint32_t* dest,
                       int pitch, const PictureRect& rect, Scaling scaling, Scaler& scaler,
                       const SourceBox& part = WholeFrame);
