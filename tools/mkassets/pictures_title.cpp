// The title picture: "TAV" in bevelled gold with a pink glow, over a striped sunset and a grid
// floor that runs to the horizon under a starry sky.
#include "pc/font.h"
#include "tools/mkassets/art_noise.h"
#include "tools/mkassets/art_scenes.h"

#include <cmath>

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr int Horizon = 136;
constexpr int Scale = 9;
constexpr int LogoX = 56;
constexpr int LogoY = 16;
constexpr char LogoText[] = "TAV";

bool GlyphBit(int Code, int Col, int Row) {
    if (Col < 0 || Col > 7 || Row < 0 || Row > 7)
        return false;
    return (BiosFont[Code * 8 + Row] >> (7 - Col)) & 1;
}

// The logo's font pixels as one 0-1 grid, each cell Scale pixels wide, read smoothly: a
// bilinear blend of the cells around a point. Its 0.5 level line is the logo's edge, with
// the corners of the pixel shapes cut off.
double LogoField(double x, double y) {
    const double gx = (x - LogoX) / Scale - 0.5;
    const double gy = (y - LogoY) / Scale - 0.5;
    const double fx = std::floor(gx);
    const double fy = std::floor(gy);
    const int cx = static_cast<int>(fx);
    const int cy = static_cast<int>(fy);
    auto Cell = [](int col, int row) {
        const int Letter = col < 0 ? -1 : col / 8;
        if (Letter < 0 || Letter > 2)
            return 0.0;
        return GlyphBit(LogoText[Letter], col % 8, row) ? 1.0 : 0.0;
    };
    const double tx = gx - fx;
    const double ty = gy - fy;
    const double Top = Cell(cx, cy) * (1 - tx) + Cell(cx + 1, cy) * tx;
    const double Bottom = Cell(cx, cy + 1) * (1 - tx) + Cell(cx + 1, cy + 1) * tx;
    return Top * (1 - ty) + Bottom * ty;
}

byte Sky(int x, int y) {
    const double t = static_cast<double>(y) / Horizon;
    const double Neb = Fbm(x / 60.0, y / 40.0, 5, 71);
    const double Pink = Clamp01((Neb - 0.45) * 2.5) * (0.4 + 0.6 * t);
    const double Star = Hash01(x, y, 5);
    if (Star > 0.9965 - 0.004 * (1 - t))
        return Shade(Night, 0.6 + (Star - 0.99) * 40, x, y);
    return Mix(Night, 0.08 + 0.22 * t * t, Rose, 0.12 + 0.25 * Pink + 0.15 * t, Pink * 1.6, x, y);
}

// The sun: a disc half sunk into the horizon, orange at the top to rose at the bottom, cut by
// horizontal gaps that widen toward the horizon.
bool Sun(int x, int y, byte& Out) {
    const double dx = x - 160.0;
    const double dy = y - (Horizon - 4.0);
    const double R = 58.0;
    if (dx * dx + dy * dy > R * R || y >= Horizon)
        return false;
    const double v = (y - (Horizon - 4.0 - R)) / R; // 0 at the top, 1 at the horizon
    if (v > 0.45) {
        const double Period = 9.0;
        const double Gap = (v - 0.45) * 11.0;
        if (std::fmod(Horizon - y, Period) < Gap)
            return false;
    }
    Out = Shade(Dusk, 0.98 - 0.62 * v, x, y);
    return true;
}

byte Floor(int x, int y) {
    const double d = y - Horizon + 1.0; // rows below the horizon
    const double z = 40.0 / d;          // depth of the row
    const double u = (x - 160.0) * z / 40.0;
    const double Fade = Clamp01(d / 64.0);
    const double LineU = std::fabs(u - std::floor(u + 0.5));
    const double LineV = std::fabs(z / 4.0 - std::floor(z / 4.0 + 0.5));
    const double Width = 0.05 + 0.02 / Fade;
    const bool OnLine = LineU * 40.0 / z < 0.9 + Fade || LineV < Width * 0.2;
    const double Glow = Clamp01(1.0 - d / 30.0);
    if (OnLine)
        return Shade(Rose, 0.45 + 0.35 * Fade + 0.2 * Glow, x, y);
    // The sun's reflection wavers on the floor between the lines.
    const double Refl = Clamp01(1.0 - std::fabs(x - 160.0) / 52.0) * Clamp01(1.0 - d / 40.0);
    return Mix(Night, 0.05 + 0.1 * Glow, Dusk, 0.3 + 0.3 * Refl, Refl * 0.8, x, y);
}

} // namespace

Canvas DrawTitle() {
    Canvas c = NewCanvas(W, H);
    std::vector<double> Mask(static_cast<std::size_t>(W * H), 0.0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Mask[static_cast<std::size_t>(y * W + x)] = LogoField(x, y) >= 0.5 ? 1.0 : 0.0;
    const std::vector<double> GlowField = Blur(Blur(Mask, W, H, 6), W, H, 6);

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            byte Px = 0;
            if (y >= Horizon)
                Px = Floor(x, y);
            else if (!Sun(x, y, Px))
                Px = Sky(x, y);
            const double f = LogoField(x, y);
            const double g = GlowField[static_cast<std::size_t>(y * W + x)];
            if (f >= 0.5) {
                // Bevel: the field's slope faces the light (from the upper left) or away.
                const double sx = LogoField(x + 1, y) - LogoField(x - 1, y);
                const double sy = LogoField(x, y + 1) - LogoField(x, y - 1);
                const double Light = -(sx + sy) * 1.5;
                const double v = static_cast<double>(y - LogoY) / (7 * Scale);
                Px = Shade(Gold, 0.95 - 0.5 * v + Light, x, y);
            } else if (f >= 0.3) {
                Px = static_cast<byte>(2);
            } else if (g > 0.02) {
                Px = Mix(RampOf(Px), (Px - RampOf(Px).First) / 31.0, Rose, 0.35 + g * 0.9, g * 2.2,
                         x, y);
            }
            Plot(c, x, y, Px);
        }
    return c;
}
