/*
 * Paints a canvas of one-byte colours, dithering between neighbouring colours of a ramp. Shade
 * turns a brightness from 0 to 1 into a colour by the pixel's Bayer threshold, and PlotShade and
 * Mix build on it. RampOf goes back from a colour to its ramp, for LevelOf and Darker. Blur
 * softens a separate mask of doubles.
 */
#include "tools/mkassets/art_canvas.h"

#include <cmath>

namespace {

constexpr int BayerMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

} // namespace

Canvas NewCanvas(int w, int h) {
    return Canvas{w, h,
                  std::vector<byte>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0)};
}

double Clamp01(double t) {
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

// The half keeps thresholds strictly between 0 and 1 (0.5/64 to 63.5/64), so a fraction of 0 never
// steps up.
double Bayer(int x, int y) {
    return (BayerMatrix[y & 7][x & 7] + 0.5) / 64.0;
}

// With 5 colours and t 0.6 the level is 2.4: pixel (0,0), threshold 0.008, gets index 3, and
// (1,0), threshold 0.508, gets 2.
byte Shade(Ramp r, double t, int x, int y) {
    const double Level = Clamp01(t) * (r.Count - 1);
    const double Base = std::floor(Level);
    int i = static_cast<int>(Base);
    if (Level - Base > Bayer(x, y) && i < r.Count - 1)
        ++i;
    return static_cast<byte>(r.First + i);
}

void Plot(Canvas& c, int x, int y, byte colour) {
    if (x < 0 || y < 0 || x >= c.W || y >= c.H)
        return;
    c.Px[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.W) +
         static_cast<std::size_t>(x)] = colour;
}

void PlotShade(Canvas& c, int x, int y, Ramp r, double t) {
    Plot(c, x, y, Shade(r, t, x, y));
}

byte Mix(Ramp a, double ta, Ramp b, double tb, double w, int x, int y) {
    // The shifted position keeps this choice from following the same thresholds as the dithering
    // inside Shade.
    if (Clamp01(w) > Bayer(x + 3, y + 5))
        return Shade(b, tb, x, y);
    return Shade(a, ta, x, y);
}

Ramp RampOf(byte colour) {
    for (Ramp r : {TextRamp, Night, Leaf, Gold, Rose, Grey, Dusk, Teal})
        if (colour >= r.First && colour < r.First + r.Count)
            return r;
    // A colour outside these ramps becomes a ramp of its own, which Darker cannot step below.
    return Ramp{colour, 1};
}

double LevelOf(byte colour) {
    const Ramp r = RampOf(colour);
    return r.Count > 1 ? static_cast<double>(colour - r.First) / (r.Count - 1) : 1.0;
}

byte Darker(byte colour, int steps) {
    const Ramp r = RampOf(colour);
    const int i = colour - r.First - steps;
    return static_cast<byte>(r.First + (i < 0 ? 0 : i));
}

std::vector<double> Blur(const std::vector<double>& mask, int w, int h, int radius) {
    std::vector<double> Rows(mask.size(), 0.0);
    std::vector<double> Out(mask.size(), 0.0);
    // Fixed even at the borders, where outside cells count as 0: with radius 1, a corner of an
    // all-ones mask becomes 4/9.
    const double Norm = 1.0 / (2 * radius + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int k = -radius; k <= radius; ++k)
                if (x + k >= 0 && x + k < w)
                    s += mask[static_cast<std::size_t>(y * w + x + k)];
            Rows[static_cast<std::size_t>(y * w + x)] = s * Norm;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int k = -radius; k <= radius; ++k)
                if (y + k >= 0 && y + k < h)
                    s += Rows[static_cast<std::size_t>((y + k) * w + x)];
            Out[static_cast<std::size_t>(y * w + x)] = s * Norm;
        }
    return Out;
}
