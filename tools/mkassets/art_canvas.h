// A picture being drawn: palette indexes, with ordered dithering between ramp entries.
#pragma once

#include "pc/types.h"
#include "tools/mkassets/art_palette.h"

#include <vector>

struct Canvas {
    int W;
    int H;
    std::vector<byte> Px;
};

Canvas NewCanvas(int w, int h);

// The entry of ramp r for brightness t (0 dark, 1 bright, clamped), dithered by an 8x8 Bayer
// matrix at (x, y) between the two nearest entries.
byte Shade(Ramp r, double t, int x, int y);

// The Bayer threshold at (x, y), in [0, 1).
double Bayer(int x, int y);

// Sets a pixel; places off the canvas are ignored.
void Plot(Canvas& c, int x, int y, byte colour);

// Shades a pixel with ramp r at brightness t; places off the canvas are ignored.
void PlotShade(Canvas& c, int x, int y, Ramp r, double t);

double Clamp01(double t);

// Ramp a at brightness ta, or where the weight w (0 to 1) wins over a dither threshold, ramp b
// at brightness tb: a dithered blend of two ramps.
byte Mix(Ramp a, double ta, Ramp b, double tb, double w, int x, int y);

// The ramp that holds palette entry colour, or a one-entry ramp for the colours outside them.
Ramp RampOf(byte colour);

// Where colour stands in its ramp: 0 at the dark end, 1 at the bright end.
double LevelOf(byte colour);

// colour moved steps entries toward the dark end of its ramp.
byte Darker(byte colour, int steps);

// Box blur of a 0-1 mask with the given radius, as a w x h field.
std::vector<double> Blur(const std::vector<double>& mask, int w, int h, int radius);
