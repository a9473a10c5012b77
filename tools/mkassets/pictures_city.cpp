// A city at night: a deep blue sky with stars and a haloed moon, three layers of towers with
// lit windows and red beacons, and the whole skyline mirrored in rippling water.
#include "tools/mkassets/art_noise.h"
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr int Shore = 152; // first row of water
constexpr double MoonX = 252.0;
constexpr double MoonY = 38.0;
constexpr double MoonR = 15.0;

byte Sky(int x, int y) {
    const double dx = x - MoonX;
    const double dy = y - MoonY;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < MoonR) {
        const double mx = dx / MoonR;
        const double my = dy / MoonR;
        const double Maria = Fbm(mx * 2.2 + 3.0, my * 2.2, 5, 61);
        const double Limb = std::sqrt(1.0 - Clamp01(mx * mx + my * my));
        return Shade(Grey, 0.62 + 0.28 * Limb - 0.35 * Clamp01((Maria - 0.45) * 2.0), x, y);
    }
    const double Halo = std::exp(-(d - MoonR) / 22.0);
    const double t = static_cast<double>(y) / Shore;
    const double Haze = t * t; // the city's light on the low sky
    const double Star = Hash01(x, y, 77);
    if (Star > 0.995 + 0.004 * t && Halo < 0.3)
        return Shade(Night, 0.5 + (Star - 0.99) * 50.0, x, y);
    const double Cloud = Clamp01((Fbm(x / 70.0, y / 12.0, 5, 62) - 0.52) * 2.5);
    return Mix(Night, 0.08 + 0.14 * t + 0.3 * Halo + 0.08 * Cloud, Dusk, 0.15 + 0.25 * Haze,
               Haze * 0.9, x, y);
}

struct Layer {
    int Base;       // highest building base row
    int MinH, MaxH; // building heights
    int MinW, MaxW; // building widths
    double Body;    // brightness in the night ramp
    double Lit;     // share of lit windows
    double Window;  // brightness of lit windows
    std::uint32_t Seed;
};

constexpr Layer Layers[] = {
    {Shore, 40, 96, 10, 22, 0.13, 0.15, 0.35, 900},
    {Shore, 24, 78, 14, 30, 0.07, 0.3, 0.6, 910},
    {Shore, 12, 56, 18, 36, 0.03, 0.4, 0.85, 920},
};

void DrawLayer(Canvas& c, const Layer& l) {
    int x = -static_cast<int>(Hash01(0, 0, l.Seed) * 20.0);
    for (int b = 0; x < W; ++b) {
        const int Bw = l.MinW + static_cast<int>(Hash01(b, 1, l.Seed) * (l.MaxW - l.MinW));
        const int Bh = l.MinH + static_cast<int>(Hash01(b, 2, l.Seed) * (l.MaxH - l.MinH));
        const int Top = l.Base - Bh;
        const bool Stepped = Hash01(b, 3, l.Seed) < 0.35;
        const bool Mast = Hash01(b, 4, l.Seed) < 0.3;
        for (int y = Top; y < l.Base; ++y)
            for (int px = x; px < x + Bw; ++px) {
                if (Stepped && y < Top + Bh / 5 && (px < x + Bw / 4 || px >= x + Bw - Bw / 4))
                    continue;
                const int wx = px - x - 2;
                const int wy = y - Top - 3;
                const bool WindowCell =
                    wx >= 0 && wx < Bw - 4 && wy >= 0 && wx % 4 < 2 && wy % 5 < 3;
                if (WindowCell && Hash01(x + wx / 4, wy / 5, l.Seed + 1) < l.Lit) {
                    const double Warm = Hash01(x + wx / 4, wy / 5, l.Seed + 2);
                    c.Px[static_cast<std::size_t>(y * W + px)] =
                        Shade(Gold, l.Window * (0.7 + 0.3 * Warm), px, y);
                } else if (px >= 0 && px < W) {
                    // A faint edge light on the buildings' right sides.
                    const double Edge = px == x + Bw - 1 ? 0.04 : 0.0;
                    Plot(c, px, y, Shade(Night, l.Body + Edge, px, y));
                }
            }
        if (Mast) {
            const int Mx = x + Bw / 2;
            for (int y = Top - 14; y < Top; ++y)
                Plot(c, Mx, y, Shade(Night, l.Body + 0.02, Mx, y));
            Plot(c, Mx, Top - 15, Red);
            Plot(c, Mx - 1, Top - 15, Red);
        }
        x += Bw + static_cast<int>(Hash01(b, 5, l.Seed) * 3.0) - 1;
    }
}

// The water mirrors the rows above the shore, darker, with each row pushed sideways by a
// ripple that grows toward the viewer; thin bright streaks glint under the moon.
void Water(Canvas& c) {
    for (int y = Shore; y < H; ++y) {
        const int d = y - Shore;
        const int Src = Shore - 1 - d;
        for (int x = 0; x < W; ++x) {
            const double Wave = (Fbm(x / 40.0, y / 1.5, 3, 140) - 0.5) * (2.0 + d * 0.25);
            int sx = x + static_cast<int>(Wave * 3.0);
            sx = sx < 0 ? 0 : (sx >= W ? W - 1 : sx);
            byte Px = Src >= 0 ? c.Px[static_cast<std::size_t>(Src * W + sx)]
                               : static_cast<byte>(Night.First);
            const double Ripple = Fbm(x / 25.0, y / 0.7, 2, 142);
            Px = Darker(Px, (Ripple < 0.42 ? 9 : 4) + d / 8);
            const double Glint = Fbm(x / 9.0, y / 0.8, 2, 141);
            if (std::fabs(x - MoonX) < 6.0 + d * 0.5 && Glint > 0.62)
                Px = Shade(Grey, 0.45 + Glint * 0.4, x, y);
            Plot(c, x, y, Px);
        }
    }
}

} // namespace

Canvas DrawCity() {
    Canvas c = NewCanvas(W, H);
    for (int y = 0; y < Shore; ++y)
        for (int x = 0; x < W; ++x)
            Plot(c, x, y, Sky(x, y));
    for (const Layer& L : Layers)
        DrawLayer(c, L);
    Water(c);
    return c;
}
