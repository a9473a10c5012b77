// A bamboo grove at dusk: a glowing sky and sun, three ranges of hills fading into haze, and
// jointed stalks with leaves, lit from the sun's side, before a grassy bank.
#include "tools/mkassets/art_noise.h"
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr double SunX = 232.0;
constexpr double SunY = 78.0;

byte Sky(int x, int y) {
    const double dx = x - SunX;
    // Stretching the vertical distance flattens the sun and its glow: the disc reaches 15 columns
    // sideways but under 11 rows up or down.
    const double dy = (y - SunY) * 1.4;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 15.0)
        return Shade(Dusk, 1.0 - d / 60.0, x, y);
    const double Glow = std::exp(-d / 55.0);
    // Dividing x by far more than y draws the noise out into wide, flat streaks, and only noise
    // above 0.5 counts as cloud.
    const double Cloud = Clamp01((Fbm(x / 80.0, y / 14.0, 5, 7) - 0.5) * 3.0);
    const double t = 0.12 + 0.6 * (y / 140.0) + 0.35 * Glow - 0.12 * Cloud;
    return Shade(Dusk, t, x, y);
}

// The ridge of hill range k: the row where it starts at column x.
double Ridge(int k, int x) {
    // Higher noise lifts the ridge to a smaller row number: for range 0, noise of 0.5 gives 92 -
    // 40 * 0.15 = row 86.
    const double Base[] = {92.0, 112.0, 140.0};
    const double Amp[] = {40.0, 34.0, 24.0};
    return Base[k] -
           Amp[k] * (Fbm(x / (110.0 - k * 20.0), k * 3.7, 5, 90u + static_cast<std::uint32_t>(k)) -
                     0.35);
}

// Paints the ranges from far to near over the sky pixel, so the last range that reaches down to
// this row wins. Reversing the loop would put the far hills in front.
byte Hills(int x, int y, byte sky) {
    byte Px = sky;
    for (int k = 0; k < 3; ++k) {
        const double Top = Ridge(k, x);
        if (y < Top)
            continue;
        const double Depth = (y - Top) / 60.0;
        const double Tex = Fbm(x / 18.0, y / 10.0, 4, 120u + static_cast<std::uint32_t>(k));
        // The middle range starts in dusk colours at its ridge and is wholly Leaf from 40 rows
        // down, where Depth * 1.5 reaches 1.
        if (k == 0)
            Px = Shade(Dusk, 0.42 - 0.15 * Depth + 0.06 * Tex, x, y);
        else if (k == 1)
            Px = Mix(Dusk, 0.3 - 0.1 * Depth, Leaf, 0.2 + 0.12 * Tex, Clamp01(Depth * 1.5), x, y);
        else
            Px = Shade(Leaf, 0.2 + 0.15 * Tex - 0.12 * Depth, x, y);
    }
    return Px;
}

struct Stalk {
    double X;      // column at the bottom
    double Lean;   // columns per row upward
    double Width;  // pixels
    double Bright; // 0 far and dark, 1 near and lit
    double Joint;  // rows between joints
    int Top;       // highest row
};

// Drawn in this order, so the thin dark stalks come first and the wide bright ones cover them. The
// place in the table also decides a stalk's seed, so inserting one changes the leaves of those
// after it.
constexpr Stalk Stalks[] = {
    {40, 0.06, 5, 0.35, 26, 0},   {96, -0.04, 4, 0.3, 22, 10},   {150, 0.02, 5, 0.4, 28, 0},
    {272, -0.05, 5, 0.35, 24, 0}, {300, 0.03, 4, 0.3, 20, 16},   {18, -0.03, 11, 0.8, 34, 0},
    {70, 0.05, 9, 0.7, 30, 0},    {128, -0.08, 10, 0.85, 36, 0}, {196, 0.04, 8, 0.65, 28, 0},
    {246, -0.03, 12, 0.9, 38, 0}, {312, 0.02, 9, 0.75, 32, 0},
};

void DrawLeaf(Canvas& c, double bx, double by, double angle, double len, double wid,
              double bright) {
    const double ux = std::cos(angle);
    const double uy = std::sin(angle);
    // A square this far around the base holds the leaf at any angle.
    const int R = static_cast<int>(len) + 2;
    for (int y = static_cast<int>(by) - R; y <= static_cast<int>(by) + R; ++y)
        for (int x = static_cast<int>(bx) - R; x <= static_cast<int>(bx) + R; ++x) {
            // Turns the pixel into the leaf's own axes: s runs from base to tip, t across.
            const double s = (x - bx) * ux + (y - by) * uy;
            const double t = -(x - bx) * uy + (y - by) * ux;
            if (s < 0.0 || s > len)
                continue;
            // The width is zero at both ends and greatest about 37% along, where the power gives
            // 0.5. The test on s above must come first, since pow of a negative base with this
            // exponent is not a number.
            const double Half = wid * std::sin(3.14159265358979 * std::pow(s / len, 0.7));
            if (std::fabs(t) > Half)
                continue;
            // One half of the blade is lighter than the other, with a dark rib along the middle.
            const double Side = t > 0.0 ? 0.12 : -0.02;
            const double Rib = std::fabs(t) < 0.6 ? -0.12 : 0.0;
            PlotShade(c, x, y, Leaf, bright * (0.45 + 0.3 * s / len) + Side + Rib);
        }
}

void DrawStalk(Canvas& c, const Stalk& s, std::uint32_t seed) {
    for (int y = s.Top; y < H; ++y) {
        const double Cx = s.X + s.Lean * (H - y);
        // Counts rows up from the bottom edge. With Joint 26, row 174 has phase 0 and row 173
        // phase 1: a dark line with a light one above it, both slightly wider than the stalk.
        const double Phase = std::fmod(H - y, s.Joint);
        const bool Node = Phase < 2.0;
        const double Half = s.Width / 2.0 + (Node ? 0.8 : 0.0);
        for (int x = static_cast<int>(Cx - Half) - 1; x <= static_cast<int>(Cx + Half) + 1; ++x) {
            // Measured at the pixel's centre. Places beyond the edge are skipped before the square
            // root below, which would otherwise get a negative number.
            const double u = (x + 0.5 - Cx) / Half; // -1 at the left edge, 1 at the right
            if (std::fabs(u) > 1.0)
                continue;
            // Round stalk lit from the right, where the sun is.
            const double Light = 0.5 + 0.5 * (u * 0.8 + std::sqrt(1.0 - u * u) * 0.6);
            double t = s.Bright * (0.25 + 0.65 * Light);
            if (Node)
                t = Phase < 1.0 ? t * 0.55 : t + 0.12;
            PlotShade(c, x, y, Leaf, t);
        }
    }
    // Sprays of leaves from the upper joints.
    for (int j = 1; j * s.Joint < H - s.Top; ++j) {
        const double y = H - j * s.Joint;
        // Keeps leaves off the lowest 49 rows and leaves about a third of the other joints bare.
        // With Joint 34, the first joint at row 166 is skipped and the second at row 132 may get a
        // spray.
        if (y > 150.0 || Hash01(j, 1, seed) < 0.35)
            continue;
        const double Cx = s.X + s.Lean * (H - y);
        // Gives 2 to 4 leaves, as the hash stays below 1. So few leaves also keep the hash rows 10
        // + k and 20 + k below from overlapping.
        const int Count = 2 + static_cast<int>(Hash01(j, 2, seed) * 3.0);
        for (int k = 0; k < Count; ++k) {
            // Leaves alternate right and left. Rows grow downward, so both angles point below the
            // horizontal and the leaves droop.
            const double Side = (k % 2 == 0) ? 1.0 : -1.0;
            const double Angle =
                (Side > 0 ? 0.0 : 3.14159265358979) + Side * (0.35 + 0.5 * Hash01(j, 10 + k, seed));
            const double Len = (14.0 + 12.0 * Hash01(j, 20 + k, seed)) * (0.6 + 0.5 * s.Bright);
            DrawLeaf(c, Cx, y + k * 2.0, Angle, Len, 1.6 + 1.6 * s.Bright, s.Bright);
        }
    }
}

void Grass(Canvas& c) {
    for (int y = 178; y < H; ++y)
        for (int x = 0; x < W; ++x)
            PlotShade(c, x, y, Leaf, 0.08 + 0.1 * Fbm(x / 6.0, y / 3.0, 3, 300));
    for (int i = 0; i < 260; ++i) {
        const double bx = Hash01(i, 0, 301) * W;
        const double Len = 8.0 + 16.0 * Hash01(i, 1, 301);
        const double Bend = (Hash01(i, 2, 301) - 0.5) * 0.9;
        const double Bright = 0.2 + 0.35 * Hash01(i, 3, 301);
        // The sideways shift grows with the square of the height, so the blade curves: with Len 20
        // and Bend 0.25 it is 0.5 columns at k = 5 and 2 at k = 10. The lower half is two pixels
        // wide. Blades may lean off the picture, where PlotShade drops them.
        for (int k = 0; k < static_cast<int>(Len); ++k) {
            const double f = k / Len;
            const int x = static_cast<int>(bx + Bend * k * f * 1.6);
            PlotShade(c, x, H - 1 - k, Leaf, Bright + 0.25 * f);
            if (f < 0.5)
                PlotShade(c, x + 1, H - 1 - k, Leaf, Bright * 0.8 + 0.2 * f);
        }
    }
}

} // namespace

Canvas DrawBamboo() {
    Canvas c = NewCanvas(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Plot(c, x, y, Hills(x, y, Sky(x, y)));
    // A seed for each stalk gives it its own pattern of sprays, the same on every run.
    std::uint32_t Seed = 500;
    for (const Stalk& s : Stalks)
        DrawStalk(c, s, Seed++);
    // Comes last so that the bank covers the feet of the stalks.
    Grass(c);
    return c;
}
