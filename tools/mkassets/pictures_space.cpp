// Deep space: a rose and teal nebula over a starfield, a banded planet lit from the upper left
// inside a tilted ring, and a small grey moon.
#include "tools/mkassets/art_noise.h"
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr double PlanetX = 196.0;
constexpr double PlanetY = 112.0;
constexpr double PlanetR = 52.0;
constexpr double RingTilt = -0.32; // radians, the ring's long axis against the rows
constexpr double RingFlat = 0.30;  // minor over major axis of the ring's ellipse

byte Background(int x, int y) {
    // Warping the lookup by a second noise gives the clouds their swirls.
    const double wx = Fbm(x / 90.0, y / 90.0, 3, 11) * 2.5;
    const double wy = Fbm(x / 90.0 + 7.0, y / 90.0, 3, 12) * 2.5;
    const double n1 = Fbm(x / 70.0 + wx, y / 70.0 + wy, 6, 21);
    const double n2 = Fbm(x / 55.0 - wy, y / 55.0 + wx, 6, 22);
    const double Diag = Clamp01(1.0 - std::fabs((x * 0.55 - y) - 20.0) / 150.0);
    const double RoseD = Clamp01((n1 - 0.42) * 3.0) * Diag;
    const double TealD = Clamp01((n2 - 0.5) * 3.2) * Clamp01(1.2 - Diag);
    const double Star = Hash01(x, y, 33);
    const double Dust = RoseD + TealD;
    if (Star > 0.993 - 0.01 * Dust) {
        const double b = (Star - 0.99) * 100.0;
        return Shade(Night, 0.55 + 0.45 * b, x, y);
    }
    if (RoseD >= TealD)
        return Mix(Night, 0.05 + 0.08 * Diag, Rose, 0.1 + 0.55 * RoseD, RoseD * 2.0, x, y);
    return Mix(Night, 0.05 + 0.08 * Diag, Teal, 0.1 + 0.5 * TealD, TealD * 2.0, x, y);
}

// A few large stars with a cross of light.
void BrightStars(Canvas& c) {
    const int Stars[][2] = {{28, 30}, {120, 18}, {290, 170}, {60, 150}, {300, 40}, {140, 182}};
    for (const auto& s : Stars) {
        for (int k = -5; k <= 5; ++k) {
            const double t = 1.0 - std::abs(k) / 6.0;
            PlotShade(c, s[0] + k, s[1], Night, 0.55 + 0.45 * t);
            PlotShade(c, s[0], s[1] + k, Night, 0.55 + 0.45 * t);
        }
        PlotShade(c, s[0] - 1, s[1] - 1, Night, 0.7);
        PlotShade(c, s[0] + 1, s[1] + 1, Night, 0.7);
        PlotShade(c, s[0] + 1, s[1] - 1, Night, 0.7);
        PlotShade(c, s[0] - 1, s[1] + 1, Night, 0.7);
    }
}

// Where the ring covers (x, y): its density 0 to 1 and whether it is in front of the planet.
double Ring(int x, int y, bool& front) {
    const double dx = x - PlanetX;
    const double dy = y - PlanetY;
    const double ct = std::cos(RingTilt);
    const double st = std::sin(RingTilt);
    const double u = dx * ct + dy * st;
    const double v = (-dx * st + dy * ct) / RingFlat;
    const double r = std::sqrt(u * u + v * v) / PlanetR;
    front = v > 0.0;
    if (r < 1.35 || r > 2.25)
        return 0.0;
    if (r > 1.86 && r < 1.93)
        return 0.0; // the gap between the inner and the outer ring
    const double Bands = 0.55 + 0.45 * std::sin(r * 38.0) * std::sin(r * 11.0);
    return Clamp01(Bands) * (r < 1.45 ? (r - 1.35) * 10.0 : 1.0);
}

bool Planet(int x, int y, byte& out) {
    const double nx = (x - PlanetX) / PlanetR;
    const double ny = (y - PlanetY) / PlanetR;
    const double d2 = nx * nx + ny * ny;
    if (d2 > 1.0)
        return false;
    const double nz = std::sqrt(1.0 - d2);
    const double Lambert = -0.55 * nx - 0.45 * ny + 0.70 * nz;
    // Bands follow the ring's tilt, stirred by noise.
    const double Lat = (-nx * std::sin(RingTilt) + ny * std::cos(RingTilt)) / (nz * 0.5 + 0.5);
    const double Stir = Fbm(nx * 4.0, Lat * 9.0, 4, 44) - 0.5;
    const double Band = 0.5 + 0.5 * std::sin(Lat * 14.0 + Stir * 3.0);
    const double Light = Clamp01(Lambert) * (0.7 + 0.3 * Band) + 0.04;
    out = Shade(Gold, Light * 0.95, x, y);
    return true;
}

// The planet's shadow falls on the ring behind it, toward the lower right.
bool InShadow(int x, int y) {
    const double sx = x - (PlanetX + 18.0);
    const double sy = y - (PlanetY + 14.0);
    return sx * sx + sy * sy < PlanetR * PlanetR && (x > PlanetX || y > PlanetY);
}

bool Moon(int x, int y, byte& out) {
    const double mx = (x - 58.0) / 14.0;
    const double my = (y - 58.0) / 14.0;
    const double d2 = mx * mx + my * my;
    if (d2 > 1.0)
        return false;
    const double mz = std::sqrt(1.0 - d2);
    const double Light = Clamp01(-0.2 * mx - 0.3 * my + 0.93 * mz - 0.25);
    const double Craters = Fbm(mx * 3.0 + 5.0, my * 3.0, 4, 55);
    out = Shade(Grey, 0.05 + Light * (0.55 + 0.5 * Craters), x, y);
    return true;
}

} // namespace

Canvas DrawSpace() {
    Canvas c = NewCanvas(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Plot(c, x, y, Background(x, y));
    BrightStars(c);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            byte Px = c.Px[static_cast<std::size_t>(y * W + x)];
            bool Front = false;
            const double r = Ring(x, y, Front);
            byte Body = 0;
            const bool OnPlanet = Planet(x, y, Body);
            const bool RingShows = r > 0.0 && (Front || !OnPlanet);
            if (OnPlanet)
                Px = Body;
            if (RingShows) {
                const double Lit = InShadow(x, y) && !Front ? 0.15 : 0.75;
                const double ux = (x - PlanetX) / (2.25 * PlanetR);
                if (r > Bayer(x + 1, y + 2) * 0.9)
                    Px = Shade(Gold, Lit * (0.6 + 0.4 * r) + 0.1 - 0.15 * ux, x, y);
            }
            byte MoonPx = 0;
            if (Moon(x, y, MoonPx))
                Px = MoonPx;
            Plot(c, x, y, Px);
        }
    return c;
}
